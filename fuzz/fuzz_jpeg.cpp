// JPEG decoding of arbitrary bytes, both row orders.
#include <cstdint>

#include "data/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int bottomUp = 0; bottomUp < 2; ++bottomUp) {
        ImagePtr image = DecodeJPEG(data, size, bottomUp);
        if (image && image->pixels.size() != static_cast<size_t>(image->width) * image->height)
            __builtin_trap();
    }
    return 0;
}
