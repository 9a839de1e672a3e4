// The file services that every platform shares; the system calls are in files_posix.cpp
// and files_windows.cpp.
#include "platform/files.h"

#include <cstdio>
#include <memory>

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
