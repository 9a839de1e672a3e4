/*
 * Encodes small synthetic pictures and decodes them again with the project's own decoders. BMP
 * must return the same pixels, JPEG only similar ones, and an empty picture must leave the output
 * empty.
 */
#include "data/image_encode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/image.h"

namespace {

// Four flat quarters. The lower half adds 8 to green without a carry, so swapped rows or columns
// change the pixels. At width 1, w / 2 is 0 and the right-hand colour fills the row.
std::vector<uint32_t> Pattern(int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = (x < w / 2 ? 0xC02010u : 0x1040E0u) + (y < h / 2 ? 0 : 0x000800u);
    return p;
}

TEST(ImageEncode, BmpRoundTripsExactlyForEveryRowPadding) {
    for (int w : {1, 2, 3, 4, 5}) {
        std::vector<uint32_t> pixels = Pattern(w, 3);
        std::vector<unsigned char> bytes;
        EncodeBMP(pixels.data(), w, 3, &bytes);
        // Each row is rounded up to 4 bytes: width 1 takes 4 and gives 54 + 12 = 66, width 5 takes
        // 16 and gives 102.
        EXPECT_EQ(bytes.size(), 54u + ((w * 3 + 3) / 4 * 4) * 3u) << w;
        ImagePtr image = DecodeBMP(bytes.data(), bytes.size());
        ASSERT_TRUE(image) << w;
        EXPECT_EQ(image->width, w);
        EXPECT_EQ(image->height, 3);
        EXPECT_EQ(image->pixels, pixels) << w;
    }
}

TEST(ImageEncode, JpegDecodesCloseToTheSource) {
    std::vector<uint32_t> pixels = Pattern(32, 16);
    std::vector<unsigned char> bytes;
    ASSERT_EQ(EncodeJPEG(pixels.data(), 32, 16, 95, &bytes), 1);
    ImagePtr image = DecodeJPEG(bytes.data(), bytes.size(), 0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->height, 16);
    // Away from the colour edges the lossy copy stays within a few levels.
    for (int i : {2 * 32 + 2, 13 * 32 + 29}) {
        for (int shift : {0, 8, 16}) {
            int a = (pixels[i] >> shift) & 0xFF, b = (image->pixels[i] >> shift) & 0xFF;
            EXPECT_LE(std::abs(a - b), 8) << i << " " << shift;
        }
    }
}

TEST(ImageEncode, NothingToEncodeGivesNothing) {
    // Starts filled, so the check shows that the refused JPEG call clears it.
    std::vector<unsigned char> bytes{1, 2, 3};
    EXPECT_EQ(EncodeJPEG(nullptr, 4, 4, 90, &bytes), 0);
    EXPECT_TRUE(bytes.empty());
    uint32_t one = 0;
    EncodeBMP(&one, 0, 1, &bytes);
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
