/*
 * Reads whole files into memory through the file layer and checks whether a name opens.
 */
#include "sound/file_bytes.h"

#include "data/vfile.h"

namespace {
const int kMaxBytes = 256 << 20;  // far beyond any module or stream an issue carries
}

int ReadFileBytes(const char* name, std::vector<unsigned char>& out) {
    out.clear();
    if (!name || !name[0]) return 0;
    if (!VLoadFile(name, &out) || out.empty() || out.size() > static_cast<size_t>(kMaxBytes)) {
        // The size is checked only after loading, so an oversized file's bytes are dropped here.
        out.clear();
        return 0;
    }
    return 1;
}

int FileFound(const char* name) {
    if (!name || !name[0]) return 0;
    VFile* file = VOpen(name, "rb");
    if (!file) return 0;
    VClose(file);
    return 1;
}
