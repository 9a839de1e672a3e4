#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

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

}  // namespace

std::string SettingsFilePath() {
    std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/settings";
}

int ReadSettingsFile(SettingsValues& values) {
    values.clear();
    std::string path = SettingsFilePath();
    if (path.empty()) return 0;
    std::ifstream in(path, std::ios::binary);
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
        if (name.find_first_of("=\n\r") != std::string::npos || value.find_first_of("\n\r") != std::string::npos)
            continue;
        text += name + "=" + value + "\n";
    }
    std::string path = folder + "/settings";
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
