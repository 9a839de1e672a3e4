// Writing a picture in the frame buffer's pixel format as a PNG file.
#pragma once

#include <cstdint>

// 1 if the file was written whole; 0 otherwise (a partial file is removed).
int WritePNG(const char* fileName, const uint32_t* pixels, int width, int height);
