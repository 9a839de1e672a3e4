#include "sound/file_bytes.h"

#include <cstdio>
#include <new>

#include "data/vfile.h"

namespace {
const int kMaxBytes = 256 << 20;  // far beyond any module or stream an issue carries
}

int ReadFileBytes(const char* name, std::vector<unsigned char>& out) {
    out.clear();
    if (!name || !name[0]) return 0;
    VFile* file = VOpen(name, "rb");
    if (!file) return 0;
    int ok = 0;
    // The result of VSeek differs between file kinds; the position tells.
    VSeek(file, 0, SEEK_END);
    int size = VTell(file);
    VSeek(file, 0, SEEK_SET);
    if (size > 0 && size <= kMaxBytes && VTell(file) == 0) {
        try {
            out.resize(size_t(size));
            ok = VRead(out.data(), 1, size, file) == size;
        } catch (const std::bad_alloc&) {
            ok = 0;
        }
    }
    VClose(file);
    if (!ok) out.clear();
    return ok;
}
