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
