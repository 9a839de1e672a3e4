/*
 * Computes the checksum a byte at a time from a 256-entry table built on the first call; passing
 * an earlier result as crc continues it over further data.
 */
#include "data/crc32.h"

namespace {

struct Crc32Table {
    uint32_t v[256];
    Crc32Table() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[i] = c;
        }
    }
};

}  // namespace

uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc) {
    static const Crc32Table table;
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table.v[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
