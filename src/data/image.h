// Decoded pictures in the frame buffer's pixel format.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// width x height pixels 0x00RRGGBB, row-major, top row first, rows packed.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

using ImagePtr = std::unique_ptr<ImageData>;

// A BMP, else a JPEG (top row first); the name's extension plays no part. Null on failure.
ImagePtr LoadImage(const char* name);
// 24-bit BMP with the pixel rows at offset 54, bottom row first in the file.
ImagePtr LoadBMP(const char* name);
// bottomUp: the first decoded row becomes the last row of the picture.
ImagePtr LoadJPEG(const char* name, int bottomUp);
// The same decoders on bytes already in memory.
ImagePtr DecodeBMP(const unsigned char* data, size_t size);
ImagePtr DecodeJPEG(const unsigned char* data, size_t size, int bottomUp);
