// Key files: alternating "@key" and value strings, searched and converted.
#include <cstdint>

#include "data/vfile.h"
#include "input_file.h"

// Searches the input for three keys in turn, each call using the file position the last one left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzio::InScratch scratch;
    fuzzio::WriteInput("scene.3vs", data, size);
    VFile* f = VOpen("scene.3vs", "rb");
    if (!f) return 0;
    char value[1024];
    int number = 0;
    float real = 0;
    VFindKey(f, value, "material");
    VReadKeyInt(f, &number, "count");
    VReadKeyFloat(f, &real, "scale");
    // Goes back to the start, so the plain string read doesn't depend on where the searches
    // stopped.
    VSeek(f, 0, 0);
    char text[1024];
    VReadString(f, text);
    VClose(f);
    return 0;
}
