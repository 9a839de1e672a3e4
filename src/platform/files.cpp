/*
 * Opens, creates, reads, removes and renames files by UTF-8 path, with a Windows and a POSIX body
 * for nearly every call. The Windows bodies widen the text just before the system call, so callers
 * handle no wide strings themselves. No state is kept between calls. Failure comes back as null or
 * 0, and null paths are turned away before any conversion.
 */
#include "platform/files.h"

#include <cstdio>
#include <memory>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
// clang-format on
#include "platform/wide_text.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

FILE* OpenDiskFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
#ifdef _WIN32
    return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
#else
    return std::fopen(path, mode);
#endif
}

FILE* CreateWithoutFollowing(const char* path) {
    if (!path) return nullptr;
#ifdef _WIN32
    // Opened without following a link (reparse point), so that one can be seen and refused.
    HANDLE handle =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    // SetEndOfFile cuts the file at the current position, which is 0 right after opening. It comes
    // last in the condition so that an existing file is emptied only once the link test has
    // passed.
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return nullptr;
    }
    // From here on the descriptor owns the handle: _close releases both, and CloseHandle is right
    // only when this call has failed.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "w+b");
    if (!stream) _close(fd);
    return stream;
#else
    // O_NOFOLLOW makes open fail when the last component is a link; links among the folders before
    // it are still followed.
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "w+b");
    if (!stream) close(fd);
    return stream;
#endif
}

int RemoveFile(const char* path) {
    if (!path) return 0;
#ifdef _WIN32
    return _wremove(WideFromUtf8(path).c_str()) == 0;
#else
    return std::remove(path) == 0;
#endif
}

int LoadWholeFile(const char* path, std::vector<unsigned char>* bytes) {
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> file(OpenDiskFile(path, "rb"));
    if (!file) return 0;
    std::vector<unsigned char> out;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) out.insert(out.end(), chunk, chunk + n);
    // fread gives 0 both at the end and on an error; ferror tells them apart. A failed read leaves
    // *bytes as it was, while an empty file gives 1 and an empty vector.
    if (std::ferror(file.get())) return 0;
    *bytes = std::move(out);
    return 1;
}

int MoveOver(const char* from, const char* to) {
    if (!from || !to) return 0;
#ifdef _WIN32
    // rename() refuses an existing target on Windows; this replaces it in one step.
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from, to) == 0;
#endif
}

fs::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
    return fs::path(WideFromUtf8(text.c_str()));
#else
    return fs::path(text);
#endif
}

std::string PathToUtf8(const fs::path& path) {
#ifdef _WIN32
    return Utf8FromWide(path.c_str());
#else
    return path.string();
#endif
}
