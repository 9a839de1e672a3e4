#include "platform/files.h"

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.h"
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
