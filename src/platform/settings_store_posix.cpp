// The settings file on POSIX systems: $XDG_CONFIG_HOME/vork/settings, else
// ~/.config/vork/settings, in folders private to the user.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform_seam.h"
#include "platform/settings_store.h"

const char kSettingsSeparator[] = "/";

std::string SettingsFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vork";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config/vork";
    return {};
}

// Opens without waiting (a FIFO with no writer would block) and reads at most one byte
// past the limit, so a link to an endless device costs nothing.
int ReadSmallRegularFile(const std::string& path, std::string* text, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return SETTINGS_MISSING;
        if (why) *why = std::strerror(errno);
        return SETTINGS_UNUSABLE;
    }
    struct stat st;
    int result = SETTINGS_READ;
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
    if (result != SETTINGS_READ) text->clear();
    return result;
}

const char* NoSettingsFolderReason() {
    return "no config folder (neither XDG_CONFIG_HOME nor HOME is set)";
}
