// The user's folders on Windows: the shell's known folders, wherever the user moved them.
// windows.h first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/files.h"
#include "platform/platform_seam.h"
#include "platform/user_folders.h"
#include "platform/wide_text.h"

namespace fs = std::filesystem;

std::string HomeFolder() {
    const char* value = std::getenv("USERPROFILE");
    return value ? std::string(value) : std::string();
}

// Windows users read paths whole and with backslashes only: the program joins its parts
// with "/", which Windows takes but shows nowhere.
std::string ShortenedPath(const std::string& path) {
    std::string shown = path;
    for (char& c : shown) {
        if (c == '/') c = '\\';
    }
    return shown;
}

std::string UserCacheFolder() {
    PWSTR known = nullptr;
    std::string local;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK) local = Utf8FromWide(known);
    CoTaskMemFree(known);
    return local.empty() ? local : local + "\\Vork";
}

std::string DesktopUserFolder(UserFolderKind kind) {
    PWSTR known = nullptr;
    std::string shell;
    if (SHGetKnownFolderPath(kind == USER_PICTURES ? FOLDERID_Pictures : FOLDERID_Documents, 0, nullptr,
                             &known) == S_OK)
        shell = Utf8FromWide(known);
    CoTaskMemFree(known);
    return shell;
}

int MakeFolder(const std::filesystem::path& path, int) {
    // A new folder takes the rights of the one it is in: the user's own below the profile.
    if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
    errno = EACCES;
    return 0;
}

std::string NoUserFolderReason(UserFolderKind kind) {
    return std::string("Windows names no ") + (kind == USER_PICTURES ? "Pictures" : "Documents") +
           " folder and USERPROFILE is not set";
}

int WriteNewFile(const std::string& path, const void* data, size_t size, std::string* why, bool* exists) {
    // Windows has no links in the way; a name already there is left alone.
    std::error_code error;
    const fs::path target = fs::u8path(path);
    if (fs::exists(fs::symlink_status(target, error))) {
        if (exists) *exists = true;
        if (why) *why = "exists already";
        return 0;
    }
    std::ofstream out(target, std::ios::binary);
    if (!out) {
        if (why) *why = "cannot be created (is the folder read-only?)";
        return 0;
    }
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out.fail()) return 1;
    RemoveFile(path.c_str());  // the partial file
    if (why) *why = "cannot be written whole (is the disk full?)";
    return 0;
}
