/*
 * Keeps settings as name=value lines in one file in the user's configuration folder. The helpers
 * that find the folder, make it and read the file exist in a Windows and a POSIX form, and the
 * public functions are written once on top of them. Reading goes from path to bounded text to
 * pairs; writing makes the folders, builds the whole text in memory and hands it to
 * WriteThroughLinkAtomically. An empty folder name means there is no place for settings: reading
 * then reports SETTINGS_MISSING and writing fails.
 */
#include "platform/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/files.h"

#ifdef _WIN32
// windows.h first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on
#include <filesystem>
#include <system_error>

#include "platform/wide_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The page keeps the file in the browser's storage (web/vork-page.js).
EM_JS(void, PageSettingsSaved, (const char* path), {
    if (Module.vorkSettingsSaved) Module.vorkSettingsSaved(UTF8ToString(path));
});
#endif

namespace {

#ifdef _WIN32
// %APPDATA%\\vork: the variable first (as every Windows program does), else the shell's
// roaming application data folder.
std::string ConfigFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    std::string folder = appData ? Utf8FromWide(appData) : std::string();
    if (folder.empty()) {
        PWSTR known = nullptr;
        if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK)
            folder = Utf8FromWide(known);
        // Has to be called whether or not the lookup succeeded; CoTaskMemFree accepts null.
        CoTaskMemFree(known);
    }
    return folder.empty() ? folder : folder + "\\vork";
}

bool MakeFolders(const std::string& path) {
    std::wstring wide = WideFromUtf8(path.c_str());
    // Makes each prefix in turn: C:\a\vork gives C:, which is skipped, then C:\a and C:\a\vork.
    // Starting at 1 keeps a leading separator from giving an empty part.
    for (size_t i = 1; i <= wide.size(); ++i) {
        if (i == wide.size() || wide[i] == L'\\' || wide[i] == L'/') {
            std::wstring part = wide.substr(0, i);
            if (part.size() == 2 && part[1] == L':') continue;  // a drive
            if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                // Win32 calls do not set errno, yet WriteSettingsFile builds its message from it.
                errno = EACCES;
                return false;
            }
        }
    }
    // ERROR_ALREADY_EXISTS is also given for a plain file of that name, so the finished path is
    // tested for being a folder.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    errno = ENOTDIR;
    return false;
}

// At most one byte past the limit is read; a folder, device or link is refused.
int ReadSmallRegularFile(const std::string& path, std::string* text, std::string* why) {
    std::error_code ec;
    std::filesystem::path wide = PathFromUtf8(path);
    std::filesystem::file_status status = std::filesystem::status(wide, ec);
    if (status.type() == std::filesystem::file_type::not_found) return SETTINGS_MISSING;
    // status() follows links and describes the target; these attributes describe the link itself.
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
    // The extra byte tells a file of exactly kSettingsFileMax bytes, which is accepted, from a
    // longer one, without asking for the size.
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

const char kSeparator[] = "\\";
#else
std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over as if unset: "conf" leads on to HOME, while
    // "/tmp/c" gives /tmp/c/vork.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vork";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config/vork";
    return {};
}

// Creates every missing component of an absolute folder path, private to the user.
bool MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            // Folders that already exist pass as EEXIST and keep their permissions; 0700 applies
            // to those made here.
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens without waiting (a FIFO with no writer would block) and reads at most one byte
// past the limit, so a link to an endless device costs nothing.
int ReadSmallRegularFile(const std::string& path, std::string* text, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Both mean that there is no settings file, which is not reported as an error, so why
        // stays untouched.
        if (errno == ENOENT || errno == ENOTDIR) return SETTINGS_MISSING;
        if (why) *why = std::strerror(errno);
        return SETTINGS_UNUSABLE;
    }
    struct stat st;
    int result = SETTINGS_READ;
    // Asked of the open descriptor, so the file tested is the very one that is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = "not a regular file";
        result = SETTINGS_UNUSABLE;
    }
    char buffer[4096];
    while (result == SETTINGS_READ) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (why) *why = std::strerror(errno);
            result = SETTINGS_UNUSABLE;
        } else if (n == 0) {
            break;
        } else if (text->size() + static_cast<size_t>(n) > static_cast<size_t>(kSettingsFileMax)) {
            if (why) *why = "larger than 64 KB";
            result = SETTINGS_UNUSABLE;
        } else {
            text->append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    // Chunks were appended as they came, so a failure halfway would otherwise leave part of a
    // file. The caller has to pass text in empty, since its size is what the limit is checked
    // against.
    if (result != SETTINGS_READ) text->clear();
    return result;
}

const char kSeparator[] = "/";
#endif

}  // namespace

std::string SettingsFilePath() {
    std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + kSeparator + "settings";
}

// The list is cleared first, so a result other than SETTINGS_READ leaves it empty. Order and
// repeated names are kept as they stand in the file.
int ReadSettingsFile(SettingsValues& values, std::string* why) {
    values.clear();
    std::string path = SettingsFilePath();
    if (path.empty()) return SETTINGS_MISSING;
    std::string text;
    int result = ReadSmallRegularFile(path, &text, why);
    if (result != SETTINGS_READ) return result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        // The first '=' splits the line: "a=b=c" gives the name a and the value b=c, and "a="
        // gives an empty value. Spaces are not trimmed.
        values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return SETTINGS_READ;
}

int WriteSettingsFile(const SettingsValues& values, std::string* why) {
    std::string folder = ConfigFolder();
    if (folder.empty()) {
#ifdef _WIN32
        if (why) *why = "no config folder (APPDATA is not set)";
#else
        if (why) *why = "no config folder (neither XDG_CONFIG_HOME nor HOME is set)";
#endif
        return 0;
    }
    if (!MakeFolders(folder)) {
        if (why) *why = std::string("cannot make the folder: ") + std::strerror(errno);
        return 0;
    }
    std::string text = "# Vork reader settings, written by vork\n";
    for (const auto& [name, value] : values) {
        // A line break would make one pair read back as two lines, and '=' in a name would move
        // the split. Such a pair is left out without failing the save; '=' in a value reads back
        // unchanged.
        if (name.find_first_of("=\n\r") != std::string::npos ||
            value.find_first_of("\n\r") != std::string::npos)
            continue;
        text += name + "=" + value + "\n";
    }
    std::string path = folder + kSeparator + "settings";
    // A kill during an earlier save can leave its temporary, a full copy with the password.
    RemoveStaleTemporaries(path.c_str());
    int stored = WriteThroughLinkAtomically(path.c_str(), text.data(), text.size(), 0600, why);
#if defined(__EMSCRIPTEN__)
    // The page hears only of a save that succeeded, so its stored copy is not renewed after a
    // failed one.
    if (stored) PageSettingsSaved(path.c_str());
#endif
    return stored;
}
