/*
 * Chooses texture sides and resamples 0x00RRGGBB pictures to a given size before encoding them as
 * JPEG.
 */
#include "outro_textures.h"

#include <algorithm>

#include "data/image_encode.h"

namespace outro {

int TextureSide(int n, int maxSide) {
    // The reader's own rule: the next power of two, halved when the picture fills less than
    // half of its square.
    int side = 2;
    while (side < n && side < 1024) side *= 2;
    // Compares areas: 300 first gives 512, but 90000 is under 131072, so it drops to 256, while
    // 400 with 160000 stays at 512.
    if (int64_t(n) * n < int64_t(side) * side / 2) side /= 2;
    return std::clamp(side, 2, maxSide);
}

std::vector<unsigned char> TextureJpeg(const std::vector<uint32_t>& picture, int pw, int ph, int width,
                                       int height) {
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Each output row covers the source rows from y0 up to y1. When enlarging, the range could
        // be empty, so it is widened to one row: 2 rows made into 4 read rows 0, 0, 1, 1. This
        // also keeps the divisor n above zero.
        int y0 = int(int64_t(y) * ph / height), y1 = std::max(y0 + 1, int(int64_t(y + 1) * ph / height));
        for (int x = 0; x < width; ++x) {
            int x0 = int(int64_t(x) * pw / width), x1 = std::max(x0 + 1, int(int64_t(x + 1) * pw / width));
            uint64_t sum[3] = {0, 0, 0}, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    uint32_t p = picture[size_t(sy) * size_t(pw) + size_t(sx)];
                    sum[0] += p >> 16 & 0xFF;
                    sum[1] += p >> 8 & 0xFF;
                    sum[2] += p & 0xFF;
                    ++n;
                }
            out[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t((sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n));
        }
    }
    std::vector<unsigned char> jpeg;
    EncodeJPEG(out.data(), width, height, 90, &jpeg);
    return jpeg;
}

}  // namespace outro
