// Writing a picture in the frame buffer's pixel format as a PNG file.
#pragma once

#include <cstdint>
#include <vector>

// The PNG file's bytes for width x height pixels 0x00RRGGBB; 1 on success. With withAlpha,
// bits 24-31 are kept as the picture's alpha (straight, not premultiplied).
int EncodePNG(const uint32_t* pixels, int width, int height, std::vector<unsigned char>* out,
              int withAlpha = 0);

// 1 if the file was written whole, beside its place and renamed over it; 0 otherwise
// (nothing is left behind, and a link or anything but a regular file there is refused).
int WritePNG(const char* fileName, const uint32_t* pixels, int width, int height);
// The same for 0xAARRGGBB pixels, keeping their alpha (straight, not premultiplied).
int WritePNGWithAlpha(const char* fileName, const uint32_t* pixels, int width, int height);
