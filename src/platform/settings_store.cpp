#include "platform/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files.h"

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>

#include "platform/wide_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// %APPDATA%\vork: the variable first (as every Windows program does), else the shell's
// roaming application data folder.
std::string ConfigFolder() {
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

bool MakeFolders(const std::string& path) {
    std::wstring wide = WideFromUtf8(path.c_str());
    for (size_t i = 1; i <= wide.size(); ++i) {
        if (i == wide.size() || wide[i] == L'\\' || wide[i] == L'/') {
            std::wstring part = wide.substr(0, i);
            if (part.size() == 2 && part[1] == L':') continue;  // a drive
            if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The text into a fresh temporary, flushed to disk, then moved over the old file in one step.
int WriteReplacing(const std::string& path, const std::string& text) {
    std::string temp = path + ".tmp." + std::to_string(GetCurrentProcessId());
    std::wstring wideTemp = WideFromUtf8(temp.c_str());
    // A leftover (file or link) goes first; CREATE_NEW then never opens through a link.
    DeleteFileW(wideTemp.c_str());
    HANDLE file =
        CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size() && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (!ok || !MoveOver(temp.c_str(), path.c_str())) {
        DeleteFileW(wideTemp.c_str());
        return 0;
    }
    return 1;
}

const char kSeparator[] = "\\";
#else

std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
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
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

int WriteReplacing(const std::string& path, const std::string& text) {
    std::string temp = path + ".tmp." + std::to_string(getpid());
    // A fresh file only: a leftover of the same name could keep wider permissions, and a
    // link there must not be followed.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}

const char kSeparator[] = "/";
#endif

}  // namespace

std::string SettingsFilePath() {
    std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + kSeparator + "settings";
}

int ReadSettingsFile(SettingsValues& values) {
    values.clear();
    std::string path = SettingsFilePath();
    if (path.empty()) return 0;
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) return 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return 1;
}

int WriteSettingsFile(const SettingsValues& values) {
    std::string folder = ConfigFolder();
    if (folder.empty() || !MakeFolders(folder)) return 0;
    std::string text = "# Vork reader settings, written by vork\n";
    for (const auto& [name, value] : values) {
        if (name.find_first_of("=\n\r") != std::string::npos ||
            value.find_first_of("\n\r") != std::string::npos)
            continue;
        text += name + "=" + value + "\n";
    }
    return WriteReplacing(folder + kSeparator + "settings", text);
}
