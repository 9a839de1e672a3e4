// The user's folders on POSIX systems: the XDG user-dirs file and variables under $HOME.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/platform_seam.h"
#include "platform/user_folders.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string UserDirsFile() {
    std::string config = Environment("XDG_CONFIG_HOME");
    // A relative value counts as unset, and the folder below home is taken instead.
    if (config.empty() || config[0] != '/') {
        std::string home = HomeFolder();
        if (home.empty()) return {};
        config = home + "/.config";
    }
    return config + "/user-dirs.dirs";
}

std::string ReadText(const std::string& path) {
    // A file that cannot be opened reads as empty text, in which UserDirsValue finds no key.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string HomeFolder() {
    return Environment("HOME");
}

std::string ShortenedPath(const std::string& path) {
    const std::string home = HomeFolder();
    // The character after the home folder must end the name: with home /home/ann, /home/ann/a
    // becomes ~/a but /home/annex/a stays whole. A home of "/" shortens nothing.
    if (home.size() > 1 && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

std::string UserCacheFolder() {
    std::string cache = Environment("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        std::string home = HomeFolder();
        if (home.empty()) return {};
        cache = home + "/.cache";
    }
    return cache + "/vork";
}

std::string DesktopUserFolder(UserFolderKind kind) {
    const char* key = kind == USER_PICTURES ? "XDG_PICTURES_DIR" : "XDG_DOCUMENTS_DIR";
    std::string file = UserDirsFile();
    if (!file.empty()) {
        std::string value = UserDirsValue(ReadText(file), key, HomeFolder());
        if (!value.empty()) return value;
    }
    std::string variable = Environment(key);
    if (!variable.empty() && variable[0] == '/') return variable;
    // Empty sends UserFolder on to the plain folder below home.
    return {};
}

// A name that exists counts as made even when it is a file, so MakeFolders checks at its end that
// the whole path is a folder. On failure errno is still mkdir's.
int MakeFolder(const std::filesystem::path& path, int privateToUser) {
    // Made with its final rights, so that a private folder is never open to others.
    return mkdir(path.c_str(), privateToUser ? 0700 : 0777) == 0 || errno == EEXIST;
}

std::string NoUserFolderReason(UserFolderKind) {
    return HomeFolder().empty() ? "HOME is not set" : "";
}

int WriteNewFile(const std::string& path, const void* data, size_t size, std::string* why, bool* exists) {
    // Created here or not at all: neither an existing file nor a link is written through.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Set only when the open fails, so the caller gives *exists its starting value.
        if (exists) *exists = errno == EEXIST;
        if (why) *why = std::strerror(errno);
        return 0;
    }
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    bool ok = true;
    int code = 0;
    while (ok && done < size) {
        // One write may take only part: of 10 bytes it may pass 6, and the next turn offers the
        // other 4.
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
        // A write that returns 0 sets no errno, so a full disk is reported for it.
        if (!ok) code = n < 0 ? errno : ENOSPC;
    }
    // Closing can still report a failed write. The file is closed in either case, but an earlier
    // error keeps its code.
    if (close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        RemoveFile(path.c_str());
        // Uses the code kept from the failure, since closing and removing the file may have
        // changed errno.
        if (why) *why = std::strerror(code);
    }
    return ok ? 1 : 0;
}
