// Files by path on POSIX systems, where a path is bytes and UTF-8 passes as it is.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"

namespace fs = std::filesystem;

FILE* OpenDiskFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(path, mode);
}

FILE* CreateWithoutFollowing(const char* path) {
    if (!path) return nullptr;
    // O_NOFOLLOW fails the open before O_TRUNC can empty a link's target, but it covers only the
    // last part of the path: links among the parent folders are still followed.
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "w+b");
    // The stream owns fd only once fdopen succeeds; until then it must be closed here or it leaks.
    if (!stream) close(fd);
    return stream;
}

int RemoveFile(const char* path) {
    if (!path) return 0;
    return std::remove(path) == 0;
}

int MoveOver(const char* from, const char* to) {
    if (!from || !to) return 0;
    // Fails when the two paths lie on different file systems.
    return std::rename(from, to) == 0;
}

fs::path PathFromUtf8(const std::string& text) {
    return fs::path(text);
}

std::string PathToUtf8(const fs::path& path) {
    return path.string();
}

int IsDriveName(const std::string&) {
    return 0;
}
