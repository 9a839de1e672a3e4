/*
 * Lists the regular files directly inside the given folders as one path-sorted set of stamps, so
 * that comparing two calls' results shows a change.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/folder_watch.h"

namespace fs = std::filesystem;

std::vector<FolderEntryStamp> SnapshotFolders(const std::vector<std::string>& folders) {
    std::vector<FolderEntryStamp> stamps;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // An error ends this folder only, keeping the stamps already gathered.
        for (fs::directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (!it->is_regular_file(kind)) continue;
            FolderEntryStamp stamp;
            stamp.path = PathToUtf8(it->path());
            stamp.size = it->file_size(kind);
            stamp.modified = static_cast<int64_t>(it->last_write_time(kind).time_since_epoch().count());
            stamps.push_back(stamp);
        }
    }
    // Directory order is unspecified; unsorted, an unchanged folder could compare as different.
    std::sort(stamps.begin(), stamps.end(),
              [](const FolderEntryStamp& a, const FolderEntryStamp& b) { return a.path < b.path; });
    return stamps;
}
