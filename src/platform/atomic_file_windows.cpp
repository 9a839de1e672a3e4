// The Windows form of the atomic writer (atomic_file.h): the same steps by path, through
// the wide-character calls. A link there is a reparse point; MoveFileExW replaces a file
// in one step where rename() would refuse.
#include "platform/atomic_file.h"
#include "platform/atomic_file_shared.h"
#include "platform/test_seams.h"

// windows.h first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
// clang-format on

#include <cstring>

#include "platform/wide_text.h"

namespace {

// The system's own words for the last error.
void SetSystemError(std::string* error) {
    // Reads GetLastError, so it has to run before cleanup calls such as CloseHandle or DeleteFileW
    // can change that value.
    if (!error) return;
    wchar_t text[256] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                   text, 256, nullptr);
    std::string words = Utf8FromWide(text);
    // System messages usually end in a full stop and a line break: "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
        words.pop_back();
    *error = words.empty() ? "system error " + std::to_string(GetLastError()) : words;
}

bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// For a link these are the attributes of the link itself, not of what it points to, which the
// reparse point tests below rely on.
DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(WideFromUtf8(path.c_str()).c_str());
}

bool TargetReplaceable(const std::string& path, std::string* error) {
    DWORD a = Attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES) return true;  // missing (a missing folder fails later)
    // Tested before the directory bit because a link to a folder carries both, and would otherwise
    // be reported as not a regular file.
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
        SetError(error, "is a symbolic link");
        return false;
    }
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        SetError(error, "is not a regular file");
        return false;
    }
    return true;
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done;
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes rounds of 1, 1 and 0.5.
        if (chunk > (1u << 30)) chunk = 1u << 30;
        int kill = 0;
        chunk = WriteFaultAllows(chunk, &kill);
        // Zero from the test seam acts as a full disk, with the error set for the caller's
        // SetSystemError. With kill set the process ends at once and the temporary stays behind.
        if (chunk == 0) {
            if (kill) TerminateProcess(GetCurrentProcess(), 137);
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, static_cast<DWORD>(chunk), &written, nullptr)) return false;
        done += written;
        WriteFaultSpent(written);
    }
    return true;
}

// Writes the temporary beside the target path.
int StageAt(const std::string& target, const void* data, size_t size, StagedFile* staged,
            std::string* error) {
    if (!TargetReplaceable(target, error)) return 0;
    const std::string temporary = target + ".tmp." + std::to_string(GetCurrentProcessId());
    const std::wstring wide = WideFromUtf8(temporary.c_str());
    // A fresh file only: a leftover (file or link) goes first, CREATE_NEW never opens one.
    DeleteFileW(wide.c_str());
    // The share mode of 0 keeps others from opening the temporary until it is closed. If the
    // delete above failed and the name is still taken, CREATE_NEW fails and that error is
    // reported.
    HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetSystemError(error);
        return 0;
    }
    // Flushed before the later move, so the contents are on their way to disk before the target's
    // name refers to them.
    bool ok = WriteAll(file, data, size) && FlushFileBuffers(file);
    if (!ok) SetSystemError(error);
    // CloseHandle stands first in the condition so that it runs after a failed write too; the
    // other order would leak the handle. An error already reported is kept.
    if (!CloseHandle(file) && ok) {
        SetSystemError(error);
        ok = false;
    }
    // The handle must be closed by now: it was opened without delete sharing, so DeleteFileW would
    // fail while it was open.
    if (!ok) {
        DeleteFileW(wide.c_str());
        return 0;
    }
    DiscardStagedFile(staged);
    // No folder handle is held here. Zero only marks the record as pending, since CommitStagedFile
    // refuses a negative value, and both names are whole paths rather than names within a folder.
    staged->folder = 0;
    staged->name = target;
    staged->temporary = temporary;
    return 1;
}

}  // namespace

// The permission bits are left unnamed because nothing in this form uses them. A null path becomes
// an empty name and is refused by PlainName.
int StageFile(const char* path, const void* data, size_t size, unsigned, StagedFile* staged,
              std::string* error) {
    std::string full = path ? path : "";
    size_t slash = full.find_last_of("/\\");
    if (!PlainName(slash == std::string::npos ? full : full.substr(slash + 1))) {
        SetError(error, "not a file name");
        return 0;
    }
    return StageAt(full, data, size, staged, error);
}

int StageFileBeneath(const char* root, const std::vector<std::string>& parts, const void* data, size_t size,
                     unsigned, StagedFile* staged, std::string* error) {
    if (parts.empty() || !root) {
        SetError(error, "not a file name");
        return 0;
    }
    std::string folder = root;
    DWORD a = Attributes(folder);
    // Only the directory bit is asked for, so the root may itself be a link to a folder; the
    // folders below it may not.
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        SetError(error, "no such folder");
        return 0;
    }
    // All parts have their names checked, but only those before the last become folders: "a",
    // "b.txt" creates "a" below root and leaves "b.txt" to StageAt.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!PlainName(parts[i])) {
            SetError(error, "not a file name");
            return 0;
        }
        if (i + 1 == parts.size()) break;
        folder += "\\" + parts[i];
        // The result is ignored because the call also fails when the folder already exists. The
        // attributes read next decide whether a real folder is there.
        CreateDirectoryW(WideFromUtf8(folder.c_str()).c_str(), nullptr);
        a = Attributes(folder);
        if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) ||
            (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
            SetError(error, "'" + parts[i] + "' is a symbolic link or not a folder");
            return 0;
        }
    }
    return StageAt(folder + "\\" + parts.back(), data, size, staged, error);
}

// Past the first check, each outcome leaves staged empty, so another attempt needs a new staging.
int CommitStagedFile(StagedFile* staged, std::string* error) {
    if (!staged || staged->folder < 0 || staged->temporary.empty()) {
        SetError(error, "nothing to write");
        return 0;
    }
    // Checked again: the place may have changed since the temporary was made.
    if (!TargetReplaceable(staged->name, error)) {
        DiscardStagedFile(staged);
        return 0;
    }
    // Source and target lie side by side, and without MOVEFILE_COPY_ALLOWED the move can't turn
    // into a copy and delete. MOVEFILE_WRITE_THROUGH makes the call wait until the move has
    // reached the disk.
    if (!MoveFileExW(WideFromUtf8(staged->temporary.c_str()).c_str(),
                     WideFromUtf8(staged->name.c_str()).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetSystemError(error);
        DiscardStagedFile(staged);
        return 0;
    }
    // Cleared so that DiscardStagedFile only resets the record and doesn't try to delete a name
    // that has been moved away.
    staged->temporary.clear();
    DiscardStagedFile(staged);
    return 1;
}

// Works by whole path and has no handle to close; -1 marks the record as empty again.
void DiscardStagedFile(StagedFile* staged) {
    if (!staged) return;
    if (!staged->temporary.empty()) DeleteFileW(WideFromUtf8(staged->temporary.c_str()).c_str());
    staged->temporary.clear();
    staged->folder = -1;
}

int WriteThroughLinkAtomically(const char* path, const void* data, size_t size, unsigned mode,
                               std::string* error) {
    DWORD a = path ? Attributes(path) : INVALID_FILE_ATTRIBUTES;
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT))
        return WriteFileAtomically(path, data, size, mode, error);
    // The file the link names, by its final path.
    HANDLE h =
        CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    wchar_t resolved[32768];
    // The open above follows the link, since FILE_FLAG_OPEN_REPARSE_POINT is absent, and an access
    // of 0 is enough to ask for the name. FILE_FLAG_BACKUP_SEMANTICS lets a folder open as well,
    // so that the attribute check can refuse it.
    DWORD n =
        h == INVALID_HANDLE_VALUE ? 0 : GetFinalPathNameByHandleW(h, resolved, 32768, FILE_NAME_NORMALIZED);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    // On success n is the length without the closing null; when the buffer is too small it is the
    // size needed, hence the upper test. Each kind of failure ends as an empty target, which is
    // refused below.
    std::string target = n > 0 && n < 32768 ? Utf8FromWide(resolved) : std::string();
    DWORD t = target.empty() ? INVALID_FILE_ATTRIBUTES : Attributes(target);
    if (t == INVALID_FILE_ATTRIBUTES || (t & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        SetError(error, "is a symbolic link to something other than a file");
        return 0;
    }
    // With the resolved path, the temporary lies beside the real file and the move replaces that
    // file, leaving the link alone.
    return WriteFileAtomically(target.c_str(), data, size, mode, error);
}

int WriteNamedOutput(const char* path, const void* data, size_t size, std::string* error) {
    if (!path) {
        SetError(error, "not a file name");
        return 0;
    }
    // A device or pipe (NUL, CON, \\.\pipe\...) gets the bytes streamed into it.
    HANDLE out = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // OPEN_EXISTING neither creates nor empties anything. FILE_FLAG_OPEN_REPARSE_POINT opens a
    // link itself, so links are left to WriteThroughLinkAtomically.
    if (out != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(out);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
            bool ok = WriteAll(out, data, size);
            if (!ok) SetSystemError(error);
            CloseHandle(out);
            return ok ? 1 : 0;
        }
        // An ordinary file's handle has to go before the atomic write: it doesn't share deletion
        // and would block the replacement.
        CloseHandle(out);
    }
    return WriteThroughLinkAtomically(path, data, size, 0666, error);
}

namespace {

// Removes "NAME.tmp.PID" files of folder (with its closing separator, or empty) whose
// process no longer runs; an empty name stands for any.
void RemoveStaleIn(const std::string& folder, const std::string& name) {
    WIN32_FIND_DATAW found;
    const std::string pattern = folder + (name.empty() ? std::string("*") : name) + ".tmp.*";
    HANDLE search = FindFirstFileW(WideFromUtf8(pattern.c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> stale;
    const DWORD self = GetCurrentProcessId();
    do {
        std::string n = Utf8FromWide(found.cFileName);
        // The wildcard matches too much, so the part before the last mark is compared with the
        // name: a search for "a" also finds "a.tmp.b.tmp.77", which belongs to "a.tmp.b".
        const size_t mark = n.rfind(".tmp.");
        if (mark == std::string::npos || mark == 0 || (!name.empty() && n.compare(0, mark, name) != 0))
            continue;
        std::string digits = n.substr(mark + 5);
        // At most nine digits, so std::stoul can't throw and the value fits a DWORD.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        DWORD pid = static_cast<DWORD>(std::stoul(digits));
        // This process's own temporaries may still await their commit. OpenProcess rejects id 0
        // with ERROR_INVALID_PARAMETER, which would look like a process that has ended.
        if (pid == self || pid == 0) continue;
        // Failing to open a process doesn't prove it is gone: access denied means it exists. Only
        // ERROR_INVALID_PARAMETER counts as no such process.
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (process) {
            CloseHandle(process);
        } else if (GetLastError() == ERROR_INVALID_PARAMETER) {
            stale.push_back(n);  // no such process
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Deleted only after the search is closed. The search yields bare file names, so the folder is
    // put back in front.
    for (const std::string& s : stale) DeleteFileW(WideFromUtf8((folder + s).c_str()).c_str());
}

}  // namespace

void RemoveStaleTemporaries(const char* path) {
    if (!path) return;
    std::string full = path;
    size_t slash = full.find_last_of("/\\");
    // The separator stays with the folder, "out\a.txt" giving "out\" and "a.txt", because
    // RemoveStaleIn simply joins the strings. Without a separator the folder is empty and the
    // current one is searched.
    std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    RemoveStaleIn(folder, slash == std::string::npos ? full : full.substr(slash + 1));
}

void RemoveStaleTemporariesIn(const char* folderPath) {
    if (!folderPath || !*folderPath) return;
    std::string folder = folderPath;
    // Adds the closing separator RemoveStaleIn expects: without it "out" would search for
    // "out*.tmp.*" beside the folder instead of inside it.
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    RemoveStaleIn(folder, std::string());
}
