// LZRW3 blocks as the published algorithm writes them: a 4-byte flag (first byte 0:
// an item stream follows, 1: the raw bytes follow), then the data.
#pragma once

#include <vector>

#include "data/byte_buffer.h"

// Expands a block into unpackedSize + 128 bytes (the file first; the slack after it is
// scratch, not zeros). 1 on success; 0 and an empty out for a damaged block or one whose
// length differs from unpackedSize.
int Lzrw3Expand(const unsigned char* packed, int packedSize, int unpackedSize, ByteBuffer* out);
// Compresses into a flag-0 block that Lzrw3Expand reads back exactly.
void Lzrw3Compress(const unsigned char* data, int size, std::vector<unsigned char>* out);
