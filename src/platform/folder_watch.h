// Watching an issue's folders for saved changes, for the reader's preview of an issue in the
// making: inotify on Linux, change notifications on Windows, and elsewhere (the BSDs, macOS,
// the browser) a look at the files' sizes and times at most every quarter of a second.
// One thread: the reader asks between frames; nothing here blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FolderWatch;
struct FolderWatchCloser {
    void operator()(FolderWatch* watch) const;
};
using FolderWatchPtr = std::unique_ptr<FolderWatch, FolderWatchCloser>;

// Watches the files directly inside each folder (not below them); folders that do not
// exist are left out. Null when none can be watched.
FolderWatchPtr StartFolderWatch(const std::vector<std::string>& folders);
// 1 when a file in a watched folder was written, made, removed or renamed since the last
// call (or since the start); 0 otherwise. Returns at once.
int FolderWatchChanged(FolderWatch* watch);

// What the polling watch compares: every regular file directly inside the folders, by
// name, with its size and modification time.
struct FolderEntryStamp {
    std::string path;
    uintmax_t size = 0;
    int64_t modified = 0;
    bool operator==(const FolderEntryStamp& other) const = default;
};
std::vector<FolderEntryStamp> SnapshotFolders(const std::vector<std::string>& folders);
