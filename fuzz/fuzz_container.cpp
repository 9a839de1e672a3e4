// A whole data file: the container probe, then every entry read through the file layer.
#include <cstdint>
#include <vector>

#include "data/cr_container.h"
#include "data/vfile.h"
#include "input_file.h"

// Opens the input as the data file, then reads each entry twice, by index and by name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzio::InScratch scratch;
    fuzzio::WriteInput("vork.dat", data, size);
    SetDataFile("vork.dat");
    // Stays zero if the input was not accepted as a container, so the loop is skipped.
    int count = CrIsOpen() ? CrEntryCount() : 0;
    // Limits the time one input with many entries can take.
    for (int i = 0; i < count && i < 64; ++i) {
        const CrEntry* entry = CrGetEntry(i);
        ByteBuffer bytes;
        CrRead(i, &bytes);
        if (entry) {
            if (VFile* f = VOpen(entry->name, "rb")) {
                char buffer[256];
                VRead(buffer, 1, sizeof buffer, f);
                VSeek(f, 0, 2);
                VTell(f);
                VClose(f);
            }
        }
    }
    CrCloseContainer();
    return 0;
}
