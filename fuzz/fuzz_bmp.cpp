// BMP decoding of arbitrary bytes.
#include <cstdint>

#include "data/image.h"

// A decoded image must hold exactly width x height pixels, while a null result is accepted for bad
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImagePtr image = DecodeBMP(data, size);
    if (image && image->pixels.size() != static_cast<size_t>(image->width) * image->height) __builtin_trap();
    return 0;
}
