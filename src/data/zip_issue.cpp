/*
 * Unpacks a zipped issue into a cache folder once and finds the folder inside it that holds the
 * issue. UnpackZippedIssue derives the folder's name from the zip's path, size and time, and skips
 * the unpacking when the marker file is already there. Otherwise it clears the folder, lets
 * UnpackAll write the entries whose names SafeEntryPath accepts, and creates the marker last.
 * FindIssueFolder then searches the tree on disk, whether it is fresh or reused. Failures come
 * back as text in the result, with ok left at 0.
 */
#include "data/zip_issue.h"

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "data/file_names.h"
#include "platform/files.h"
#include "platform/user_folders.h"

namespace {

// A zip that unpacks to more than this is not an issue but a bomb.
constexpr std::uint64_t kMaxUnpackedBytes = 4ull << 30;
// Checked against the entry count before anything is written, while kMaxUnpackedBytes is checked
// as the bytes come out.
constexpr std::uint64_t kMaxEntries = 100000;
// How deep below the zip's top the issue's folder may sit.
constexpr int kMaxIssueDepth = 3;
// Has to be created after the last entry: a folder without it counts as half done and is deleted
// on the next call.
constexpr const char* kDoneMarker = ".unpacked";

// zip_discard closes the archive without writing anything back, which suits one opened read-only.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The product wraps modulo 2^64. Changing either constant renames the cache folders, so earlier
// unpackings would no longer be found.
std::uint64_t Fnv1a(const std::string& text, std::uint64_t hash = 1469598103934665603ull) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The folder one zip unpacks into: its name, and a hash of where it is, its size and its
// time, so that a changed zip is unpacked afresh.
std::string UnpackFolderName(const std::filesystem::path& zip) {
    // Errors are not acted on here: a zip that is missing still gets a name, and zip_open reports
    // the failure later.
    std::error_code error;
    std::string key = PathToUtf8(std::filesystem::absolute(zip, error));
    key += "|" + std::to_string(std::filesystem::file_size(zip, error));
    key += "|" + std::to_string(std::filesystem::last_write_time(zip, error).time_since_epoch().count());
    std::string stem;
    for (char c : PathToUtf8(zip.stem())) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up stay, so names in UTF-8 remain readable; other characters become '_'.
        // "My Mag #3.zip" gives "My_Mag__3", then '-' and 16 hex digits.
        stem += (u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                 c == '-' || c == '_')
                    ? c
                    : '_';
        if (stem.size() >= 40) break;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
    return (stem.empty() ? std::string("issue") : stem) + "-" + hex;
}

// The entry's path below the unpack folder, cleaned; empty when it is to be left out
// (macOS companions, names that would leave the folder, names with control characters).
std::string SafeEntryPath(const char* raw, bool* isFolder) {
    std::string name = raw ? raw : "";
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    *isFolder = !name.empty() && name.back() == '/';
    // Absolute paths and drive letters are refused, since joining one to the unpack folder could
    // replace that folder.
    if (name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':')) return "";
    std::string out;
    size_t start = 0;
    // Rebuilds the path part by part: "a//./b\c.txt" becomes "a/b/c.txt". A ".." is not resolved
    // but rejects the whole entry, so "a/../b" gives an empty string.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." || part == "__MACOSX" || part.rfind("._", 0) == 0 || part == ".DS_Store") return "";
        for (unsigned char c : part) {
            if (c < 0x20 || c == 0x7F) return "";
        }
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// Zips made on Unix keep the file mode in the upper 16 bits of the external attributes; its type
// bits tell a symbolic link. An entry whose attributes cannot be read counts as no link.
bool IsLinkEntry(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kLink;
}

// Also true for the parent of a "data" folder that holds the file, so "mag/data/vork.dat" yields
// "mag" and not "mag/data". When "data/data" exists the parent is passed over, and the search goes
// on into "data" itself.
bool HoldsIssueFile(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string leaf = PathToUtf8(entry.path().filename());
        if (!entry.is_regular_file(error)) {
            if (NameEqualNoCase(leaf.c_str(), "data") && entry.is_directory(error) &&
                HoldsIssueFile(entry.path()) && !std::filesystem::exists(folder / "data" / "data"))
                return true;
            continue;
        }
        if (NameEqualNoCase(leaf.c_str(), "vork.cfg") || NameEqualNoCase(leaf.c_str(), "vork.dat"))
            return true;
    }
    return false;
}

// The shallowest folder of the tree that holds the issue; empty when none does.
std::string FindIssueFolder(const std::filesystem::path& top) {
    std::deque<std::pair<std::filesystem::path, int>> queue{{top, 0}};
    std::error_code error;
    while (!queue.empty()) {
        // A copy, because pop_front destroys the element. Taking from the front and adding at the
        // back visits the folders level by level, which makes the first hit the shallowest.
        auto [folder, depth] = queue.front();
        queue.pop_front();
        if (HoldsIssueFile(folder)) return PathToUtf8(folder);
        // Folders at depth 3 are still tested, but their subfolders are not queued.
        if (depth >= kMaxIssueDepth) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_directory(error) && !entry.is_symlink(error))
                queue.emplace_back(entry.path(), depth + 1);
        }
    }
    return "";
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied before zip_error_fini, which may free the text.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Unpacks every entry into folder; false with the reason in *why.
bool UnpackAll(zip_t* zip, const std::filesystem::path& folder, std::string* why) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxEntries) {
        *why = "it holds too many files";
        return false;
    }
    // Counts the bytes really expanded, over all entries together, so it does not depend on the
    // sizes the zip declares.
    std::uint64_t written = 0;
    std::vector<char> buffer(64 * 1024);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        bool isFolder = false;
        const std::string relative = SafeEntryPath(zip_get_name(zip, i, ZIP_FL_ENC_GUESS), &isFolder);
        if (relative.empty() || IsLinkEntry(zip, i)) continue;
        const std::filesystem::path target = folder / PathFromUtf8(relative);
        if (isFolder) {
            MakeFolders(PathToUtf8(target));
            continue;
        }
        // A zip need not list its folders as entries, so the parents are made for each file.
        MakeFolders(PathToUtf8(target.parent_path()));
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(zip, i, 0));
        if (!entry) {
            *why = "'" + relative + "' cannot be read: " + zip_strerror(zip);
            return false;
        }
        std::unique_ptr<FILE, FileCloser> out(CreateWithoutFollowing(PathToUtf8(target).c_str()));
        if (!out) {
            *why = "'" + PathToUtf8(target) + "' cannot be written";
            return false;
        }
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0) {
                *why = "'" + relative + "' is damaged: " + zip_file_strerror(entry.get());
                return false;
            }
            if (n == 0) break;
            written += static_cast<std::uint64_t>(n);
            // Tested before the write, so the block that crosses the limit never reaches the disk.
            if (written > kMaxUnpackedBytes) {
                *why = "it unpacks to more than 4 GB";
                return false;
            }
            if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out.get()) != static_cast<size_t>(n)) {
                *why = "'" + PathToUtf8(target) + "' cannot be written (disk full?)";
                return false;
            }
        }
        // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first.
        // release() keeps FileCloser from closing the file a second time.
        if (std::fclose(out.release()) != 0) {
            *why = "'" + PathToUtf8(target) + "' cannot be written (disk full?)";
            return false;
        }
    }
    return true;
}

}  // namespace

// zip_issue_none.cpp defines the same two functions, so a build takes one file or the other.
int ZippedIssuesSupported() {
    return 1;
}

ZipUnpackResult UnpackZippedIssue(const std::string& zipPath, const std::string& cacheFolder) {
    ZipUnpackResult result;
    const std::filesystem::path zipFile = PathFromUtf8(zipPath);
    const std::filesystem::path folder = PathFromUtf8(cacheFolder) / UnpackFolderName(zipFile);
    const std::string shown = "'" + zipPath + "'";
    std::error_code error;
    if (!std::filesystem::exists(folder / kDoneMarker, error)) {
        std::filesystem::remove_all(folder, error);  // a half-done earlier try
        if (!MakeFolders(PathToUtf8(folder))) {
            result.error = "The zip " + shown + " cannot be unpacked: the folder '" + PathToUtf8(folder) +
                           "' cannot be made.";
            return result;
        }
        int code = 0;
        std::unique_ptr<zip_t, ZipCloser> zip(zip_open(PathToUtf8(zipFile).c_str(), ZIP_RDONLY, &code));
        if (!zip) {
            result.error =
                "The file " + shown + " is not a zip that can be read: " + ZipErrorText(code) + ".";
            return result;
        }
        std::string why;
        if (!UnpackAll(zip.get(), folder, &why)) {
            std::filesystem::remove_all(folder, error);
            result.error = "The zip " + shown + " cannot be unpacked: " + why + ".";
            return result;
        }
        // Failing to create the marker is no error: this unpacking is still used, and the next
        // call does it again.
        if (FILE* marker = CreateWithoutFollowing(PathToUtf8(folder / kDoneMarker).c_str()))
            std::fclose(marker);
    }
    result.issueFolder = FindIssueFolder(folder);
    // The unpacked folder and its marker stay, so a later call for the same zip fails here without
    // unpacking again.
    if (result.issueFolder.empty()) {
        result.error = "The zip " + shown + " holds no issue: no vork.cfg or vork.dat was found in it.";
        return result;
    }
    result.ok = 1;
    return result;
}
