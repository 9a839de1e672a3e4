#include "display/app_icon.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint32_t At(const std::vector<uint32_t>& icon, int size, float x, float y) {
    return icon[static_cast<size_t>(y * size) * size + static_cast<size_t>(x * size)];
}
int Alpha(uint32_t p) {
    return static_cast<int>(p >> 24);
}

TEST(AppIconTest, TheDiskWithItsLabelAndV) {
    for (int size : {16, 32, 48, 64, 256}) {
        std::vector<uint32_t> icon = DrawAppIcon(size);
        ASSERT_EQ(icon.size(), static_cast<size_t>(size) * size) << size;
        // The corners are see-through, the cut corner at the top right too.
        EXPECT_EQ(Alpha(icon[0]), 0) << size;
        EXPECT_EQ(Alpha(icon[size - 1]), 0) << size;
        EXPECT_EQ(Alpha(icon.back()), 0) << size;
        // Inside, everything is opaque: the dark body, the light label, the orange V.
        uint32_t body = At(icon, size, 0.15f, 0.25f);
        uint32_t label = At(icon, size, 0.25f, 0.80f);
        uint32_t v = At(icon, size, 0.50f, 0.80f);
        EXPECT_EQ(Alpha(body), 255) << size;
        EXPECT_LT(body & 0xFF, 0x90u) << size;
        EXPECT_GT(label & 0xFF, 0xD0u) << size;
        EXPECT_EQ(Alpha(label), 255) << size;
        EXPECT_GT((v >> 16) & 0xFF, 0xE0u) << size;
        EXPECT_LT(v & 0xFF, 0x60u) << size;
    }
}

TEST(AppIconTest, EdgesAreSmooth) {
    std::vector<uint32_t> icon = DrawAppIcon(64);
    int partial = 0;
    for (uint32_t p : icon) partial += Alpha(p) > 0 && Alpha(p) < 255;
    EXPECT_GT(partial, 32);  // rounded corners and the cut corner are anti-aliased
}

TEST(AppIconTest, NoSizeNoPixels) {
    EXPECT_TRUE(DrawAppIcon(0).empty());
    EXPECT_TRUE(DrawAppIcon(-5).empty());
    EXPECT_EQ(DrawAppIcon(1).size(), 1u);
}

}  // namespace
