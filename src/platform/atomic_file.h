// Files written whole or not at all. The bytes go to a fresh temporary beside the target
// ("NAME.tmp.PID"), are flushed and synced, and only then renamed over the target, so a
// full disk, a kill or a crash leaves the old file as it was. A symbolic link or any other
// non-regular file in the target's place is refused, never written through or replaced.
// Used for saved articles, the stored settings and vorktool's output.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A temporary written and synced, waiting to replace its target; discarded when the holder
// goes without CommitStagedFile.
struct StagedFile {
    int folder = -1;        // the target's folder, open
    std::string name;       // the target's name in it
    std::string temporary;  // the temporary's name in it; empty when nothing is pending

    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    ~StagedFile();
};

// Writes the bytes into a new temporary beside path, with the permission bits mode (less
// the umask). 1 on success; on failure nothing is left behind and error (if given) says why.
int StageFile(const char* path, const void* data, size_t size, unsigned mode, StagedFile* staged,
              std::string* error = nullptr);
// The same below root: every folder of the relative path parts (the last part is the
// file) is opened without following a symbolic link and made when missing.
int StageFileBeneath(const char* root, const std::vector<std::string>& parts, const void* data, size_t size,
                     unsigned mode, StagedFile* staged, std::string* error = nullptr);
// Renames the temporary over the target and syncs the folder; 1 on success. A target that
// is now a link or not a regular file is refused and the temporary removed.
int CommitStagedFile(StagedFile* staged, std::string* error = nullptr);
void DiscardStagedFile(StagedFile* staged);

// StageFile and CommitStagedFile in one.
int WriteFileAtomically(const char* path, const void* data, size_t size, unsigned mode,
                        std::string* error = nullptr);

// WriteFileAtomically, except that a symbolic link to a regular file is followed: the file
// it names is replaced atomically and the link stays. Other links are refused.
int WriteThroughLinkAtomically(const char* path, const void* data, size_t size, unsigned mode,
                               std::string* error = nullptr);

// For an output the user named on a command line: a character device or a FIFO gets the
// bytes streamed into it; a symbolic link is followed only to a regular file, which is then
// replaced atomically (the link stays); a missing or regular target is written atomically;
// anything else is refused.
int WriteNamedOutput(const char* path, const void* data, size_t size, std::string* error = nullptr);

// Removes temporaries of path's own name ("NAME.tmp.PID") that a killed run left behind:
// those whose process no longer runs.
void RemoveStaleTemporaries(const char* path);
// The same for every name in folder: each "NAME.tmp.PID" whose process no longer runs.
void RemoveStaleTemporariesIn(const char* folder);
