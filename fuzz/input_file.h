// Fuzz targets whose parser opens a file by name get the input as a file in a private
// scratch folder, which is the working folder only while one input runs (libFuzzer
// reads its corpus by relative paths in between).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "../tests/support/portable.h"

namespace fuzzio {

inline const char* ScratchFolder() {
    // A plain array: the exit handler below runs after static objects are destroyed.
    static char folder[] = "/tmp/vork-fuzz-XXXXXX";
    static bool made = [] {
        if (!mkdtemp(folder)) std::abort();
        // Removed at a normal exit, so that replays in the test suite leave nothing behind.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return true;
    }();
    (void)made;
    return folder;
}

// Makes the scratch folder the working folder for one input.
class InScratch {
  public:
    InScratch() {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        if (ec) std::abort();
        std::filesystem::current_path(ScratchFolder(), ec);
        if (ec) std::abort();
    }
    ~InScratch() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        if (ec) std::abort();
    }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

  private:
    std::filesystem::path previous_;
};

// Writes the bytes to `name` in the working folder (call inside an InScratch).
inline void WriteInput(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace fuzzio
