// The POSIX form; atomic_file_windows.cpp is the Windows one.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/atomic_file_shared.h"
#include "platform/platform_seam.h"
#include "platform/test_seams.h"

namespace {

// The code is passed in rather than read from errno here, so a caller can save it before cleanup
// calls overwrite it, as StageInFolder does.
void SetErrno(std::string* error, int code) {
    SetError(error, std::strerror(code));
}

// Closes a descriptor when the holder goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    // Gives the descriptor up and leaves -1, so the destructor won't close a number that now
    // belongs to someone else.
    int Release() {
        int value = fd;
        fd = -1;
        return value;
    }
};

// Loops because write may take fewer bytes than asked: if 4 of 10 are taken, the next round starts
// at offset 4 with 6 left. On failure errno holds the reason for the caller.
bool WriteAll(int fd, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        int kill = 0;
        // The test seam may shorten the chunk. Zero acts as a full disk, or with kill set ends the
        // process on the spot, so no destructor runs and the temporary stays behind.
        size_t chunk = WriteFaultAllows(size - done, &kill);
        if (chunk == 0) {
            if (kill) raise(SIGKILL);
            errno = ENOSPC;
            return false;
        }
        ssize_t n = write(fd, bytes + done, chunk);
        if (n < 0) {
            // Interrupted before a byte was taken, so done is unchanged and the same bytes are
            // offered again.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
        WriteFaultSpent(static_cast<size_t>(n));
    }
    return true;
}

// For "a.txt" in process 4321 this gives "a.txt.tmp.4321". TemporaryOwner parses the same form, so
// the two must change together.
std::string TemporaryName(const std::string& name) {
    return name + ".tmp." + std::to_string(getpid());
}

// A name that stands for a file of its own in a folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Opens the folder part of path (following links: the caller chose it) and gives the name.
int OpenFolderOf(const char* path, std::string* name, std::string* error) {
    std::string full = path ? path : "";
    size_t slash = full.find_last_of('/');
    // "a/b.txt" opens "a" and names "b.txt"; "b.txt" opens "."; "/b.txt" opens "/". A path ending
    // in a slash, or a null one, leaves an empty name, which PlainName refuses.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
    *name = slash == std::string::npos ? full : full.substr(slash + 1);
    if (!PlainName(*name)) {
        SetError(error, "not a file name");
        return -1;
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) SetErrno(error, errno);
    return fd;
}

// The target may be missing or a regular file; nothing else is replaced.
bool TargetReplaceable(int folder, const std::string& name, std::string* error) {
    struct stat st;
    // Looks at the link itself, so even a dangling link counts as present and is refused instead
    // of passing for a missing file.
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        SetErrno(error, errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        SetError(error, "is a symbolic link");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetError(error, "is not a regular file");
        return false;
    }
    return true;
}

// Writes the temporary into an open folder; takes ownership of folder.
int StageInFolder(int folder, const std::string& name, const void* data, size_t size, unsigned mode,
                  StagedFile* staged, std::string* error) {
    // Closes the folder on every early return; only the Release near the end hands it on to
    // staged.
    Descriptor held(folder);
    if (!TargetReplaceable(folder, name, error)) return 0;
    const std::string temporary = TemporaryName(name);
    // A fresh file only: a leftover of this process id may be a link or keep other modes.
    unlinkat(folder, temporary.c_str(), 0);
    // O_EXCL makes the open fail if the name has reappeared since the unlinkat.
    Descriptor file(openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           static_cast<mode_t>(mode)));
    if (file.fd < 0) {
        SetErrno(error, errno);
        return 0;
    }
    int code = 0;
    // A failed write skips the sync. The error is saved at once because close and unlinkat may
    // change errno, and EIO stands in for a zero so that a failure can't read as success.
    if (!WriteAll(file.fd, data, size) || SyncToDisk(file.fd) != 0) code = errno ? errno : EIO;
    // Closed by hand because close can report a late write error, which the destructor would drop.
    // An earlier error is kept in preference.
    if (close(file.Release()) != 0 && !code) code = errno ? errno : EIO;
    if (code) {
        unlinkat(folder, temporary.c_str(), 0);
        SetErrno(error, code);
        return 0;
    }
    // Reached only when the file is written, synced and closed, so a failure above leaves the
    // fields of staged unchanged. Its old folder descriptor would leak if it were simply
    // overwritten.
    DiscardStagedFile(staged);
    staged->folder = held.Release();
    staged->name = name;
    staged->temporary = temporary;
    return 1;
}

}  // namespace

int StageFile(const char* path, const void* data, size_t size, unsigned mode, StagedFile* staged,
              std::string* error) {
    std::string name;
    int folder = OpenFolderOf(path, &name, error);
    if (folder < 0) return 0;
    // StageInFolder owns the folder from here on, so it must not be closed again.
    return StageInFolder(folder, name, data, size, mode, staged, error);
}

int StageFileBeneath(const char* root, const std::vector<std::string>& parts, const void* data, size_t size,
                     unsigned mode, StagedFile* staged, std::string* error) {
    if (parts.empty()) {
        SetError(error, "not a file name");
        return 0;
    }
    // The root may itself be reached through a link; O_NOFOLLOW applies only to the folders below
    // it.
    Descriptor folder(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) {
        SetErrno(error, errno);
        return 0;
    }
    // With parts "a", "b", "c.txt" this enters "a" and then "b", and leaves "c.txt" to
    // StageInFolder. Each folder is opened relative to the descriptor of the one before, so a
    // folder already passed isn't looked up by path again.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (!PlainName(part)) {
            SetError(error, "not a file name");
            return 0;
        }
        // EEXIST also comes back when a file or link has the name; the openat below sorts those
        // out. Folders made here stay even if a later step fails.
        if (mkdirat(folder.fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
            SetErrno(error, errno);
            return 0;
        }
        int next = openat(folder.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // With O_DIRECTORY and O_NOFOLLOW together, a link may yield either code depending on
            // the system, so both get the same message.
            SetError(error, errno == ELOOP || errno == ENOTDIR
                                ? "'" + part + "' is a symbolic link or not a folder"
                                : std::string(std::strerror(errno)));
            return 0;
        }
        close(folder.Release());
        folder.fd = next;
    }
    if (!PlainName(parts.back())) {
        SetError(error, "not a file name");
        return 0;
    }
    return StageInFolder(folder.Release(), parts.back(), data, size, mode, staged, error);
}

// Once past the first check, every outcome empties staged, so a failed commit can't be retried
// without staging again.
int CommitStagedFile(StagedFile* staged, std::string* error) {
    if (!staged || staged->folder < 0 || staged->temporary.empty()) {
        SetError(error, "nothing to write");
        return 0;
    }
    // Checked again: the place may have changed since the temporary was made.
    if (!TargetReplaceable(staged->folder, staged->name, error)) {
        DiscardStagedFile(staged);
        return 0;
    }
    // Both names are resolved in the one open folder, so the rename stays within a folder and
    // still works if that folder's own path has changed.
    if (renameat(staged->folder, staged->temporary.c_str(), staged->folder, staged->name.c_str()) != 0) {
        SetErrno(error, errno);
        DiscardStagedFile(staged);
        return 0;
    }
    // The temporary's name no longer exists; clearing it leaves DiscardStagedFile with only the
    // folder to close.
    staged->temporary.clear();
    // The new name must reach the disk too, or a crash could bring the old file back empty.
    SyncToDisk(staged->folder);
    // The sync's result is not used: the new file is already in place, so the commit counts as
    // done.
    DiscardStagedFile(staged);
    return 1;
}

// The unlink needs the folder descriptor, so closing comes last. A second call finds an empty name
// and -1 and does nothing.
void DiscardStagedFile(StagedFile* staged) {
    if (!staged) return;
    if (staged->folder >= 0 && !staged->temporary.empty())
        unlinkat(staged->folder, staged->temporary.c_str(), 0);
    staged->temporary.clear();
    if (staged->folder >= 0) close(staged->folder);
    staged->folder = -1;
}

int WriteThroughLinkAtomically(const char* path, const void* data, size_t size, unsigned mode,
                               std::string* error) {
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode))
        return WriteFileAtomically(path, data, size, mode, error);
    struct stat target;
    char resolved[PATH_MAX];
    // stat follows the whole chain of links, so a dangling one fails here. Writing to the resolved
    // path puts the temporary beside the real file, and the rename replaces that file, not the
    // link.
    if (stat(path, &target) != 0 || !S_ISREG(target.st_mode) || !realpath(path, resolved)) {
        SetError(error, "is a symbolic link to something other than a file");
        return 0;
    }
    return WriteFileAtomically(resolved, data, size, mode, error);
}

int WriteNamedOutput(const char* path, const void* data, size_t size, std::string* error) {
    struct stat st;
    // stat follows links, so a link to a device passes this test and is turned down by the lstat
    // further down.
    const bool exists = stat(path, &st) == 0;
    if (!exists || (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))) {
        // A file keeps its permissions; a new one gets the usual ones.
        const unsigned mode = exists && S_ISREG(st.st_mode) ? st.st_mode & 07777 : 0666;
        // Masking with 07777 strips the file type bits: a st_mode of 0100640 passes on 0640.
        return WriteThroughLinkAtomically(path, data, size, mode, error);
    }
    if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode)) {
        SetError(error, "is a symbolic link to something other than a file");
        return 0;
    }
    // Never created, emptied or renamed over: the bytes go into the device as they are.
    Descriptor out(open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened;
    if (out.fd < 0 || fstat(out.fd, &opened) != 0) {
        SetErrno(error, errno);
        return 0;
    }
    // Asks the open descriptor, not the path, so a file put in the device's place after the lstat
    // is noticed before a byte is written.
    if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)) {
        SetError(error, "changed while it was opened");
        return 0;
    }
    if (!WriteAll(out.fd, data, size)) {
        SetErrno(error, errno);
        return 0;
    }
    return 1;
}

namespace {

// The process id of a temporary's name: "NAME.tmp.PID" with name (or, for an empty
// name, any NAME) before it; 0 when the name is not one.
pid_t TemporaryOwner(const char* entry, const std::string& name) {
    const char* digits = nullptr;
    if (!name.empty()) {
        const std::string prefix = name + ".tmp.";
        if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return 0;
        digits = entry + prefix.size();
    } else {
        const char* mark = nullptr;
        // The last mark counts: "a.tmp.b.tmp.77" belongs to "a.tmp.b" and process 77. A mark at
        // the very start has no NAME before it and is rejected.
        for (const char* at = std::strstr(entry, ".tmp."); at; at = std::strstr(at + 1, ".tmp.")) mark = at;
        if (!mark || mark == entry) return 0;
        digits = mark + 5;
    }
    // Nine digits at most keep the value within a 32-bit pid_t, and allowing only digits rules out
    // a sign.
    if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 9)
        return 0;
    return static_cast<pid_t>(std::atol(digits));
}

// Removes the temporaries in an open folder whose process no longer runs.
void RemoveStaleIn(int folderFd, const std::string& name) {
    // closedir also closes the descriptor given to fdopendir, so it gets a duplicate and folderFd
    // stays usable for the unlinkat calls.
    int listFd = dup(folderFd);
    if (listFd < 0) return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    const pid_t self = getpid();
    // Names are collected first and removed after the walk, so the folder isn't altered by this
    // loop while readdir goes through it.
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        const pid_t pid = TemporaryOwner(entry->d_name, name);
        // This process's own temporaries may still be waiting for their commit. Zero marks a name
        // of another form, and kill would take it as the whole process group.
        if (pid == self || pid <= 0) continue;
        // Signal 0 sends nothing and only tests for the process. EPERM means it exists under
        // another user, so only ESRCH marks the file stale.
        if (kill(pid, 0) != 0 && errno == ESRCH) stale.push_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& s : stale) unlinkat(folderFd, s.c_str(), 0);
}

}  // namespace

void RemoveStaleTemporaries(const char* path) {
    std::string name;
    Descriptor folder(OpenFolderOf(path, &name, nullptr));
    if (folder.fd >= 0) RemoveStaleIn(folder.fd, name);
}

void RemoveStaleTemporariesIn(const char* folderPath) {
    if (!folderPath || !*folderPath) return;
    Descriptor folder(open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The empty name makes TemporaryOwner accept any NAME.
    if (folder.fd >= 0) RemoveStaleIn(folder.fd, std::string());
}
