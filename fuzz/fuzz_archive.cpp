// The RAR form of the data file: listed and every entry extracted through libunrar.
#include <cstdint>
#include <vector>

#include "data/archive.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzio::InScratch scratch;
    fuzzio::WriteInput("vork.rar", data, size);
    std::vector<ArchiveEntryInfo> entries;
    ArchiveList("vork.rar", &entries);
    int n = 0;
    for (const ArchiveEntryInfo& e : entries) {
        if (++n > 16) break;
        std::vector<unsigned char> bytes;
        ArchiveExtract(e.name.c_str(), "vork.rar", "", &bytes);
    }
    std::vector<unsigned char> none;
    ArchiveExtract("missing.txt", "vork.rar", "secret", &none);
    return 0;
}
