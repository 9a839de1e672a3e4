// Fuzz targets whose parser opens a file by name get the input as a file in a private
// working folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzio {

// Enters a fresh temporary folder once per process.
inline void EnterScratchFolder() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    char dir[] = "/tmp/vork-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
}

// Writes the bytes to `name` in the scratch folder.
inline void WriteInput(const char* name, const uint8_t* data, size_t size) {
    EnterScratchFolder();
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace fuzzio
