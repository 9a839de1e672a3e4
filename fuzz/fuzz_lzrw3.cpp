// LZRW3 expansion of arbitrary blocks: the first four bytes give the claimed length.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/lzrw3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t claimed;
    std::memcpy(&claimed, data, 4);
    int unpacked = static_cast<int>(claimed % (1u << 20));
    ByteBuffer out;
    Lzrw3Expand(data + 4, static_cast<int>(size - 4), unpacked, &out);
    if (!out.empty() && static_cast<int>(out.size()) < unpacked) __builtin_trap();
    return 0;
}
