// Files by UTF-8 path on Windows, through the wide-character calls.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
// clang-format on

#include <cctype>
#include <cstdio>

#include "platform/files.h"
#include "platform/wide_text.h"

namespace fs = std::filesystem;

FILE* OpenDiskFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

FILE* CreateWithoutFollowing(const char* path) {
    if (!path) return nullptr;
    // Opened without following a link (reparse point), so that one can be seen and refused.
    HANDLE handle =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "w+b");
    if (!stream) _close(fd);
    return stream;
}

int RemoveFile(const char* path) {
    if (!path) return 0;
    return _wremove(WideFromUtf8(path).c_str()) == 0;
}

int MoveOver(const char* from, const char* to) {
    if (!from || !to) return 0;
    // rename() refuses an existing target on Windows; this replaces it in one step.
    return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

fs::path PathFromUtf8(const std::string& text) {
    return fs::path(WideFromUtf8(text.c_str()));
}

std::string PathToUtf8(const fs::path& path) {
    return Utf8FromWide(path.c_str());
}

int IsDriveName(const std::string& part) {
    return part.size() == 2 && part[1] == ':' && std::isalpha(static_cast<unsigned char>(part[0]));
}
