// CRC32 as RAR and zip use it (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0);
