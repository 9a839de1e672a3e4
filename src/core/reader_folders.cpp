/*
 * Builds the paths for saved articles and screenshots by joining strings; the code here neither
 * creates a folder nor looks for one. A folder chosen by the user wins over the documents folder,
 * and an empty string goes back to the caller when the platform names no base folder.
 */
#include "core/reader_folders.h"

#include "core/app_state.h"
#include "platform/data_dirs.h"
#include "platform/user_folders.h"

std::string IssueFolderName(const std::string& issuePath) {
    std::string path = issuePath;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // Trailing separators are gone by now, so "/data/May/" yields "May", while a bare "/" yields
    // an empty base and ends as "issue".
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base == "." || base == "..") base.clear();
    std::string name;
    for (char c : base) {
        // Works byte by byte, so a UTF-8 letter of two bytes becomes two "_".
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == ' ';
        name.push_back(plain ? c : '_');
    }
    if (!name.empty() && name[0] == '.') name[0] = '_';
    if (name.find_first_not_of(' ') == std::string::npos) name = "issue";
    return name;
}

std::string SaveFolderFor(const std::string& chosen, const std::string& issuePath) {
    std::string base = chosen;
    if (base.empty()) {
        std::string documents = UserFolder(USER_DOCUMENTS);
        if (documents.empty()) return {};
        base = documents + "/Vork";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/" + IssueFolderName(issuePath);
}

std::string CurrentSaveFolder() {
    if (!g_app.saveFolder.empty()) return g_app.saveFolder;
    return SaveFolderFor("", CurrentFolder());
}

std::string ScreenshotFolder() {
    std::string pictures = UserFolder(USER_PICTURES);
    return pictures.empty() ? std::string() : pictures + "/Vork";
}
