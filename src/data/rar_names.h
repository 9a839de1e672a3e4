// The entry names of a RAR archive (1.5 to 4.x block format) read from its file headers as
// stored, and decoded here: libunrar converts names through the platform's code pages
// before handing them over, lossily on Windows, so the archive layer asks this instead and
// every platform sees the same names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RarStoredName {
    std::vector<uint32_t> codePoints;  // "\" already turned into "/"
    uint32_t fileCrc = 0;              // with the packed size: pairs it with the library's header
    unsigned long long packedSize = 0;
};

// Every file header of the archive (folders too), in archive order. Reads up to the end
// block or the first header that does not read; false when not even the marker and the
// main header read, or the headers are encrypted.
bool ReadRarStoredNames(const char* diskPath, std::vector<RarStoredName>* names);

// One name field as stored: with the Unicode flag (0x200) either the single-byte name, a
// zero byte and the Unicode form, or UTF-8 alone; without it UTF-8 when the bytes read as
// such (RAR for Unix), else the OEM code page of DOS and Windows.
std::vector<uint32_t> DecodeRarName(const unsigned char* field, size_t size, unsigned flags);
