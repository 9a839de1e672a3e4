// The parts of the user's folders that every platform shares; where the desktop keeps
// them, and how a new file is made, are in user_folders_posix.cpp and user_folders_windows.cpp.
#include "platform/user_folders.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/platform_seam.h"

namespace fs = std::filesystem;

// With home "/home/u", the line XDG_PICTURES_DIR="$HOME/Pics" loses its quotes, then the five
// characters of $HOME, and gives "/home/u/Pics". An unusable line is skipped without clearing
// found, so an earlier good value stands.
std::string UserDirsValue(const std::string& text, const char* key, const std::string& home) {
    const std::string name = std::string(key) + "=";
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, name.size(), name) != 0) continue;
        std::string value = line.substr(first + name.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        // The file's own form: "$HOME/Folder" or an absolute path, in double quotes.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // "$HOMES/x" fails the test for a slash after $HOME and, as it doesn't start with "/", is
        // rejected below.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;  // the last line wins, as when the shell reads the file
    }
    return found;
}

std::string UserFolder(UserFolderKind kind) {
    std::string desktop = DesktopUserFolder(kind);
    if (!desktop.empty()) return desktop;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    return home + (kind == USER_PICTURES ? "/Pictures" : "/Documents");
}

int MakeFolders(const std::string& path, int privateToUser) {
    if (path.empty()) {
        errno = ENOENT;
        return 0;
    }
    const fs::path whole = PathFromUtf8(path);
    fs::path current;
    for (const fs::path& part : whole) {
        current /= part;
        if (current.relative_path().empty()) continue;  // the root, or a drive
        if (!MakeFolder(current, privateToUser)) return 0;
    }
    std::error_code error;
    if (fs::is_directory(whole, error)) return 1;
    errno = ENOTDIR;
    return 0;
}
