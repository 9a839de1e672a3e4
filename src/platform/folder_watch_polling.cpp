// Where the system offers no notifications we use: the files' sizes and times, looked at
// no more often than every 250 ms, so that an idle reader stays idle.
#include <SDL.h>

#include "platform/folder_watch.h"

namespace {
constexpr uint64_t kLookEveryMs = 250;
}

struct FolderWatch {
    std::vector<std::string> folders;
    std::vector<FolderEntryStamp> last;
    uint64_t lastLook = 0;
};

void FolderWatchCloser::operator()(FolderWatch* watch) const {
    delete watch;
}

FolderWatchPtr StartFolderWatch(const std::vector<std::string>& folders) {
    if (folders.empty()) return nullptr;
    FolderWatchPtr watch(new FolderWatch);
    watch->folders = folders;
    watch->last = SnapshotFolders(folders);
    watch->lastLook = SDL_GetTicks64();
    return watch;
}

int FolderWatchChanged(FolderWatch* watch) {
    if (!watch) return 0;
    const uint64_t now = SDL_GetTicks64();
    if (now - watch->lastLook < kLookEveryMs) return 0;
    watch->lastLook = now;
    std::vector<FolderEntryStamp> stamps = SnapshotFolders(watch->folders);
    if (stamps == watch->last) return 0;
    watch->last = std::move(stamps);
    return 1;
}
