// The settings file on Windows: %APPDATA%\vork\settings, read and written through the
// wide-character calls.
// windows.h first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/platform_seam.h"
#include "platform/settings_store.h"
#include "platform/wide_text.h"

const char kSettingsSeparator[] = "\\";

// %APPDATA%\\vork: the variable first (as every Windows program does), else the shell's
// roaming application data folder.
std::string SettingsFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    std::string folder = appData ? Utf8FromWide(appData) : std::string();
    if (folder.empty()) {
        PWSTR known = nullptr;
        if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK)
            folder = Utf8FromWide(known);
        CoTaskMemFree(known);
    }
    return folder.empty() ? folder : folder + "\\vork";
}

// At most one byte past the limit is read; a folder, device or link is refused.
int ReadSmallRegularFile(const std::string& path, std::string* text, std::string* why) {
    std::error_code ec;
    std::filesystem::path wide = PathFromUtf8(path);
    std::filesystem::file_status status = std::filesystem::status(wide, ec);
    if (status.type() == std::filesystem::file_type::not_found) return SETTINGS_MISSING;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (status.type() != std::filesystem::file_type::regular ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        if (why) *why = "not a regular file";
        return SETTINGS_UNUSABLE;
    }
    FILE* file = OpenDiskFile(path.c_str(), "rb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        return SETTINGS_UNUSABLE;
    }
    std::string read(static_cast<size_t>(kSettingsFileMax) + 1, '\0');
    size_t n = std::fread(read.data(), 1, read.size(), file);
    std::fclose(file);
    if (n > static_cast<size_t>(kSettingsFileMax)) {
        if (why) *why = "larger than 64 KB";
        return SETTINGS_UNUSABLE;
    }
    read.resize(n);
    *text = std::move(read);
    return SETTINGS_READ;
}

const char* NoSettingsFolderReason() {
    return "no config folder (APPDATA is not set)";
}
