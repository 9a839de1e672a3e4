// inotify: one descriptor, one watch per folder, read without blocking.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folder_watch.h"

struct FolderWatch {
    int fd = -1;
};

void FolderWatchCloser::operator()(FolderWatch* watch) const {
    if (!watch) return;
    if (watch->fd >= 0) close(watch->fd);
    delete watch;
}

FolderWatchPtr StartFolderWatch(const std::vector<std::string>& folders) {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    FolderWatchPtr watch(new FolderWatch);
    watch->fd = fd;
    int watched = 0;
    // Editors save by writing in place or by writing a new file and renaming it over.
    const uint32_t events = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
    for (const std::string& folder : folders)
        if (inotify_add_watch(fd, folder.c_str(), events) >= 0) ++watched;
    if (!watched) return nullptr;
    return watch;
}

int FolderWatchChanged(FolderWatch* watch) {
    if (!watch) return 0;
    alignas(inotify_event) char buffer[4096];
    int changed = 0;
    for (;;) {
        ssize_t n = read(watch->fd, buffer, sizeof buffer);
        if (n > 0) {
            changed = 1;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EAGAIN: nothing more to read
    }
    return changed;
}
