// Writing pictures in the two formats the reader decodes, for the tools and the tests.
#pragma once

#include <cstdint>
#include <vector>

// width x height pixels 0x00RRGGBB, top row first. 1 and the JPEG bytes in out on
// success; 0 (and out empty) when libjpeg refuses.
int EncodeJPEG(const uint32_t* pixels, int width, int height, int quality, std::vector<unsigned char>* out);
// A 24-bit bottom-up BMP, rows padded to four bytes.
void EncodeBMP(const uint32_t* pixels, int width, int height, std::vector<unsigned char>* out);
