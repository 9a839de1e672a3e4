#include "core/reader_folders.h"

#include <cstdint>

#include "core/app_state.h"
#include "data/code_pages.h"
#include "platform/data_dirs.h"
#include "platform/user_folders.h"

std::string IssueFolderName(const std::string& issuePath) {
    std::string path = issuePath;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base == "." || base == "..") base.clear();
    // The folder's name as the file system gave it (UTF-8): letters beyond ASCII stay,
    // since every file system the reader saves to takes them; anything else that could
    // mean something to a shell or a file system becomes one "_" per character.
    std::string name;
    for (size_t i = 0; i < base.size();) {
        const size_t start = i;
        const uint32_t c = NextMixedCodePoint(base, &i);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == ' ';
        // Not the invisible ones: spaces, joiners and direction marks of U+2000-U+206F,
        // variation selectors, the byte-order mark and the specials.
        const bool invisible =
            (c >= 0x2000 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c >= 0xFFF0;
        const bool letterBeyondAscii = c >= 0xC0 && c != 0xD7 && c != 0xF7 && !invisible && i - start > 1;
        if (plain || letterBeyondAscii) {
            name.append(base, start, i - start);
        } else {
            name.push_back('_');
        }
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
