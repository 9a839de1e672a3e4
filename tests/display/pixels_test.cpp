/*
 * Checks the routines that convert, blend and blit 32-bit pixels against tables of expected values
 * or against a slow calculation per byte or per pixel. The fixture limits the instruction set
 * before a test and lifts the limit afterwards, so the three code paths have to meet the same
 * expectations. The limit and the conversion depth are held between calls, which is why the
 * conversion tests set the depth before they convert. Lengths are chosen to reach both vector
 * bodies and tails, and in many tests spare elements or untouched pixels reveal a write past the
 * proper end.
 */
#include "display/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Every test runs with plain C++, with SSE2, and with the widest instruction set there is.
class PixelsAt : public ::testing::TestWithParam<int> {
  protected:
    // The limit is global to the process, not part of the fixture object, so it has to be set anew
    // for each parameter.
    void SetUp() override { LimitPixelPaths(GetParam()); }
    // 2 is the highest of the tested limits; leaving a lower one behind would silently narrow what
    // later tests run.
    void TearDown() override { LimitPixelPaths(2); }
};

// Each TEST_P below runs three times: 0 is plain C++, 1 allows SSE2 and 2 allows the widest set.
INSTANTIATE_TEST_SUITE_P(Paths, PixelsAt, ::testing::Values(0, 1, 2));

// One 0x00RRGGBB pixel and the 16-bit word it must become at the given depth.
struct ConvertCase {
    int depth;
    uint32_t pixel;
    uint16_t word;
};

TEST_P(PixelsAt, ConvertSixteenBitWords) {
    // Five bits are kept per channel at both depths. At 16, green FF gives 31 << 6 = 0x07C0, so
    // bit 5 stays clear and white is 0xFFDF rather than 0xFFFF. 0x070707 lies wholly in the
    // dropped low bits and becomes 0, and a set top byte must not leak into the word.
    const ConvertCase cases[] = {
        {15, 0x00FFFFFF, 0x7FFF}, {15, 0x00FF0000, 0x7C00}, {15, 0x00070707, 0x0000},
        {15, 0x0000FF00, 0x03E0}, {15, 0x000000FF, 0x001F}, {16, 0x00FFFFFF, 0xFFDF},
        {16, 0x0000FF00, 0x07C0}, {16, 0x00FF0000, 0xF800}, {16, 0x000000FF, 0x001F},
        {16, 0x00070707, 0x0000}, {15, 0xFF000000, 0x0000}, {16, 0xFF000000, 0x0000},
    };
    for (const ConvertCase& c : cases) {
        SetConvertDepth(c.depth);
        // 27 pixels: sixteen for the widest body, eight for SSE2, three for the tail.
        std::vector<uint32_t> in(27, c.pixel);
        // The 28th word is a guard: it must still hold 0xABCD after 27 pixels are converted.
        std::vector<uint16_t> out(28, 0xABCD);
        ConvertPixels(out.data(), in.data(), 27);
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ(out[i], c.word) << "depth " << c.depth << " pixel " << std::hex << c.pixel;
        EXPECT_EQ(out[27], 0xABCD);
    }
}

TEST_P(PixelsAt, ConvertTwentyFourBitGroups) {
    SetConvertDepth(24);
    const uint32_t in[4] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    // Bytes are stored blue, green, red: 0x00112233 becomes 33 22 11. The top byte is dropped, so
    // four pixels take twelve bytes.
    const unsigned char want[12] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA};
    unsigned char out[12];
    ConvertPixels(out, in, 4);
    EXPECT_EQ(0, std::memcmp(out, want, 12));

    // Long runs go through the vector body; every pixel must land at its own three bytes.
    std::vector<uint32_t> run(70);
    // Each pixel gets its own value, so one that lands in the wrong place is noticed. The largest,
    // 69 * 0x030507 + 0x010203, still fits into 24 bits, so the top byte stays FF and would show
    // if it were copied.
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507 + 0x010203);
    // 70 * 3 + 8 = 218 bytes, of which 68 * 3 = 204 are written. The other 14 must keep the
    // filler.
    std::vector<unsigned char> bytes(run.size() * 3 + 8, 0xEE);
    ConvertPixels(bytes.data(), run.data(), static_cast<int>(run.size()));
    for (size_t i = 0; i < 68; ++i) {
        EXPECT_EQ(bytes[i * 3], run[i] & 0xFF) << i;
        EXPECT_EQ(bytes[i * 3 + 1], (run[i] >> 8) & 0xFF) << i;
        EXPECT_EQ(bytes[i * 3 + 2], (run[i] >> 16) & 0xFF) << i;
    }
    // 70 is not a multiple of four: the last two pixels are not written.
    for (size_t i = 68 * 3; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0xEE) << i;
}

// At 24 bits the conversion works in whole groups of four pixels: 6 writes one group of 12 bytes,
// while 0, 1 and 3 write nothing. A negative count must not turn into a huge one.
TEST_P(PixelsAt, ConvertTwentyFourBitCountsBelowFullGroups) {
    SetConvertDepth(24);
    const uint32_t in[6] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC, 0x00DDEEFF, 0x00010203};
    for (int count : {0, 1, 3, 6, -4}) {
        unsigned char out[24];
        std::memset(out, 0xEE, sizeof out);
        ConvertPixels(out, in, count);
        int written = count >= 4 ? 12 : 0;
        for (int i = written; i < 24; ++i) EXPECT_EQ(out[i], 0xEE) << "count " << count << " byte " << i;
    }
}

TEST_P(PixelsAt, ConvertThirtyTwoBitIsACopy) {
    SetConvertDepth(32);
    // The second pixel has its top byte set, which the copy must keep, unlike the narrower depths.
    const uint32_t in[3] = {0x00123456, 0xFF000001, 0x00ABCDEF};
    uint32_t out[4] = {0, 0, 0, 7};
    ConvertPixels(out, in, 3);
    EXPECT_EQ(0, std::memcmp(out, in, sizeof in));
    EXPECT_EQ(out[3], 7u);
}

// A pair-wise operation of a table case: one input value for dst and src, run over 9
// pixels so that both the pairs and the untouched odd pixel are seen.
struct BlendCase {
    const char* name;
    uint32_t dst;
    uint32_t src;
    // Wraps the operations, whose parameters differ, in one signature of dst, src and count, so
    // that a single loop can run the table. The darkening cases ignore src.
    std::function<void(uint32_t*, const uint32_t*, int)> op;
    uint32_t want;
};

TEST_P(PixelsAt, PairwiseEdgeCases) {
    // Averaging halves each byte before adding, so FF with FF gives FE and 01 with 01 gives 0.
    // Mixing takes 255 minus the level off each input and adds with saturation. At levels C0 for
    // src and E0 for dst, the top colour byte is (80 - 3F) + (C0 - 1F) = 41 + A1 = E2.
    const BlendCase cases[] = {
        {"average white and 010101", 0x00FFFFFF, 0x00010101,
         [](uint32_t* d, const uint32_t* s, int n) { AverageBuffers(d, s, n); }, 0x007F7F7F},
        {"average FF and FF", 0xFFFFFFFF, 0xFFFFFFFF,
         [](uint32_t* d, const uint32_t* s, int n) { AverageBuffers(d, s, n); }, 0xFEFEFEFE},
        {"average 01 and 01", 0x01010101, 0x01010101,
         [](uint32_t* d, const uint32_t* s, int n) { AverageBuffers(d, s, n); }, 0},
        {"darken 40", 0x00FF8040, 0, [](uint32_t* d, const uint32_t*, int n) { DarkenBuffer(d, n, 0x40); },
         0x00BF4000},
        {"darken 300 acts as 255", 0x00FFFFFF, 0,
         [](uint32_t* d, const uint32_t*, int n) { DarkenBuffer(d, n, 300); }, 0},
        {"darken 0 does nothing", 0x00FF8040, 0,
         [](uint32_t* d, const uint32_t*, int n) { DarkenBuffer(d, n, 0); }, 0x00FF8040},
        {"darken -5 does nothing", 0x00FF8040, 0,
         [](uint32_t* d, const uint32_t*, int n) { DarkenBuffer(d, n, -5); }, 0x00FF8040},
        {"crossfade 0 copies src", 0x00123456, 0x00ABCDEF,
         [](uint32_t* d, const uint32_t* s, int n) { CrossFadeBuffers(d, s, 0, n); }, 0x00ABCDEF},
        {"crossfade 255 keeps dst", 0x00123456, 0x00ABCDEF,
         [](uint32_t* d, const uint32_t* s, int n) { CrossFadeBuffers(d, s, 255, n); }, 0x00123456},
        {"crossfade 128 white over white", 0x00FFFFFF, 0x00FFFFFF,
         [](uint32_t* d, const uint32_t* s, int n) { CrossFadeBuffers(d, s, 128, n); }, 0x00FFFFFF},
        {"crossfade -10 acts as 0", 0x00123456, 0x00ABCDEF,
         [](uint32_t* d, const uint32_t* s, int n) { CrossFadeBuffers(d, s, -10, n); }, 0x00ABCDEF},
        {"crossfade 999 acts as 255", 0x00123456, 0x00ABCDEF,
         [](uint32_t* d, const uint32_t* s, int n) { CrossFadeBuffers(d, s, 999, n); }, 0x00123456},
        // 0x80 - 0x40 = 0x40 from src, 0x80 - (255 - 0x40) = 0 from dst.
        {"crossfade 40 subtracts", 0x00808080, 0x00808080,
         [](uint32_t* d, const uint32_t* s, int n) { CrossFadeBuffers(d, s, 0x40, n); }, 0x00404040},
        {"mix full levels saturate", 0x00C08040, 0x00808080,
         [](uint32_t* d, const uint32_t* s, int n) { MixBuffers(d, s, 255, 255, n); }, 0x00FFFFC0},
        {"mix removes src at 0", 0x00C08040, 0x00808080,
         [](uint32_t* d, const uint32_t* s, int n) { MixBuffers(d, s, 0, 255, n); }, 0x00C08040},
        {"mix removes dst at 0", 0x00C08040, 0x00808080,
         [](uint32_t* d, const uint32_t* s, int n) { MixBuffers(d, s, 255, 0, n); }, 0x00808080},
        {"mix uses low 8 bits of levels", 0x00C08040, 0x00808080,
         [](uint32_t* d, const uint32_t* s, int n) { MixBuffers(d, s, 0x1FF, 0x100, n); }, 0x00808080},
        {"mix half levels", 0x00C08040, 0x00808080,
         [](uint32_t* d, const uint32_t* s, int n) { MixBuffers(d, s, 0xC0, 0xE0, n); }, 0x00E2A262},
    };
    for (const BlendCase& c : cases) {
        // Nine pixels make four pairs and one left over, which the operations must leave alone.
        std::vector<uint32_t> dst(9, c.dst), src(9, c.src);
        c.op(dst.data(), src.data(), 9);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], c.want) << c.name << " pixel " << i;
        EXPECT_EQ(dst[8], c.dst) << c.name << ": the odd last pixel must stay";
    }
}

// One pixel is no pair, and zero or negative counts must end at once. The arguments are picked so
// that the pixels would change if even one pair were processed.
TEST_P(PixelsAt, PairwiseCountsBelowTwoChangeNothing) {
    for (int count : {1, 0, -1, -7}) {
        uint32_t dst[2] = {0x00FFFFFF, 0x00FFFFFF};
        const uint32_t src[2] = {0x00010101, 0x00010101};
        AverageBuffers(dst, src, count);
        DarkenBuffer(dst, count, 0x40);
        MixBuffers(dst, src, 0, 0, count);
        CrossFadeBuffers(dst, src, 0, count);
        EXPECT_EQ(dst[0], 0x00FFFFFFu) << count;
        EXPECT_EQ(dst[1], 0x00FFFFFFu) << count;
    }
}

TEST_P(PixelsAt, PairwiseMixedPixelsAcrossTheVectorBody) {
    // Different values per pixel and per byte, checked against the per-byte definition.
    std::vector<uint32_t> dst(37), src(37);
    // The products are unsigned and wrap, which is well defined, and give scattered byte values.
    // The mask clears the top byte.
    for (int i = 0; i < 37; ++i) {
        dst[i] = static_cast<uint32_t>(i * 0x07131D29u) & 0x00FFFFFF;
        src[i] = static_cast<uint32_t>(i * 0x0B1F2B35u + 0x00402010u) & 0x00FFFFFF;
    }
    auto sat = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    // Takes two pixels apart, applies f to each of the four byte positions and puts the results
    // back. Since a byte is handled alone, no carry can reach its neighbour; f has to return a
    // value from 0 to 255.
    auto perByte = [](uint32_t a, uint32_t b, auto f) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= f(static_cast<int>((a >> s) & 0xFF), static_cast<int>((b >> s) & 0xFF)) << s;
        return out;
    };
    std::vector<uint32_t> d = dst;
    CrossFadeBuffers(d.data(), src.data(), 100, 37);
    for (int i = 0; i < 36; ++i) {
        // At level 100 src loses 100 and dst loses 255 - 100 = 155, both stopping at 0. For
        // example src 120 and dst 200 give 20 + 45 = 65.
        uint32_t want = perByte(dst[i], src[i], [&](int dv, int sv) {
            return sat(static_cast<int>(sat(sv - 100) + sat(dv - 155)));
        });
        EXPECT_EQ(d[i], want) << i;
    }
    EXPECT_EQ(d[36], dst[36]);
    d = dst;
    AverageBuffers(d.data(), src.data(), 37);
    for (int i = 0; i < 36; ++i) {
        // Halving first loses the low bit of both inputs: 255 and 255 give 127 + 127 = 254.
        EXPECT_EQ(d[i], perByte(dst[i], src[i],
                                [](int dv, int sv) { return static_cast<uint32_t>((dv >> 1) + (sv >> 1)); }))
            << i;
    }
}

// A picture without padding: rows follow one another directly, so the pixel at x, y has the index
// y * width + x. Nothing checks the coordinates.
struct Picture {
    int width, height;
    std::vector<uint32_t> px;
    Picture(int w, int h, uint32_t fill) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Source pixel values name their own position: 0x00YYXX + 1, so none is 0.
Picture Numbered(int w, int h) {
    // Values are unique as long as width and height do not exceed 256. Column 3 of row 2 holds
    // 0x0203 + 1 = 0x0204.
    Picture p(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.px[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>((y << 8 | x) + 1);
    return p;
}

// x and y give the place of the source's top left corner in the destination and may be negative.
struct BlitCase {
    const char* name;
    int dstW, dstH, x, y, srcW, srcH;
};

TEST_P(PixelsAt, BlitClippingPlacesEveryVisiblePixelAndNothingElse) {
    // Covers partial overhang on each side, sources that end exactly at the destination's left or
    // top edge or start at its far edges, and sizes that are empty or negative.
    const BlitCase cases[] = {
        {"inside", 10, 8, 2, 3, 4, 3},
        {"left overhang", 10, 8, -3, 1, 6, 2},
        {"top overhang", 10, 8, 1, -2, 3, 4},
        {"both sides", 10, 8, -4, -1, 18, 3},
        {"right and bottom", 10, 8, 7, 6, 5, 5},
        {"right edge on left edge", 10, 8, -6, 0, 6, 4},
        {"bottom edge on top edge", 10, 8, 0, -4, 3, 4},
        {"at dst width", 10, 8, 10, 0, 3, 3},
        {"at dst height", 10, 8, 0, 8, 3, 3},
        {"zero width", 10, 8, 1, 1, 0, 3},
        {"zero height", 10, 8, 1, 1, 3, 0},
        {"negative size", 10, 8, 1, 1, -3, 2},
    };
    for (const BlitCase& c : cases) {
        // The buffer has at least one pixel, because a negative size would turn into an enormous
        // vector length. The blit itself still receives the raw sizes from the table.
        Picture src = Numbered(std::max(c.srcW, 1), std::max(c.srcH, 1));
        Picture dst(c.dstW, c.dstH, 0x00ABCDEF);
        BlitCopy(dst.px.data(), c.dstW, c.dstH, c.x, c.y, src.px.data(), c.srcW, c.srcH);
        for (int y = 0; y < c.dstH; ++y) {
            for (int x = 0; x < c.dstW; ++x) {
                // Works backwards from the destination: with x = -3, column 0 shows source column
                // 0 - (-3) = 3. A pixel without a source position must keep the background.
                int sx = x - c.x, sy = y - c.y;
                bool inside = sx >= 0 && sy >= 0 && sx < c.srcW && sy < c.srcH;
                uint32_t want = inside ? src.at(sx, sy) : 0x00ABCDEF;
                ASSERT_EQ(dst.at(x, y), want) << c.name << " at " << x << "," << y;
            }
        }
    }
}

// The same rule in plain numbers: five columns placed at -3 leave columns 3 and 4, which land at 0
// and 1. Column 2 stays empty.
TEST_P(PixelsAt, BlitLeftOverhangShowsColumnsThreeAndUp) {
    Picture src = Numbered(5, 1);
    Picture dst(10, 1, 0);
    BlitCopy(dst.px.data(), 10, 1, -3, 0, src.px.data(), 5, 1);
    EXPECT_EQ(dst.at(0, 0), src.at(3, 0));
    EXPECT_EQ(dst.at(1, 0), src.at(4, 0));
    EXPECT_EQ(dst.at(2, 0), 0u);
}

TEST_P(PixelsAt, BlitTransparentSkipsOnlyExactZero) {
    // Thirteen pixels: eight for the widest body, four for SSE2, one for the tail.
    const std::vector<uint32_t> row = {0,          0x01000000, 0x00000001, 0, 0x00FFFFFF, 0, 0,
                                       0x00808080, 0,          0x00000100, 0, 0x00010000, 0};
    Picture src(13, 1, 0);
    src.px = row;
    Picture dst(13, 1, 0x00777777);
    BlitTransparent(dst.px.data(), 13, 1, 0, 0, src.px.data(), 13, 1);
    // The test for zero covers all 32 bits. 0x01000000 has no colour at all but is not zero, so it
    // must be copied.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(dst.px[i], row[i] ? row[i] : 0x00777777u) << i;
}

TEST_P(PixelsAt, BlitTransparentClipsLikeCopy) {
    // Numbered yields no zero pixel, so the transparent blit has nothing to skip and must match
    // the plain copy exactly. At -2, 2 both the left columns and the bottom row are clipped.
    Picture src = Numbered(6, 3);
    Picture a(5, 4, 0x00111111), b(5, 4, 0x00111111);
    BlitCopy(a.px.data(), 5, 4, -2, 2, src.px.data(), 6, 3);
    BlitTransparent(b.px.data(), 5, 4, -2, 2, src.px.data(), 6, 3);
    EXPECT_EQ(a.px, b.px);
}

TEST_P(PixelsAt, BlitAdditiveSaturatesPerByte) {
    // Width 7 with an odd visible part: the vector body and the single-pixel tail.
    Picture src(7, 2, 0x00808080);
    // Adding zero leaves the destination as it was. Elsewhere C0 + 80 and 80 + 80 stop at FF, and
    // 40 + 80 gives C0.
    src.px[3] = 0;
    Picture dst(7, 2, 0x00C08040);
    BlitAdditive(dst.px.data(), 7, 2, 0, 0, src.px.data(), 7, 2);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(dst.px[i], i == 3 ? 0x00C08040u : 0x00FFFFC0u) << i;

    // The top byte is added and saturated like the others: 02 + FF stops at FF. Placed at x = 1,
    // the third source pixel is clipped and the first destination pixel stays.
    Picture top(3, 1, 0xFF010101);
    Picture under(3, 1, 0x02FFFF00);
    BlitAdditive(under.px.data(), 3, 1, 1, 0, top.px.data(), 3, 1);
    EXPECT_EQ(under.px, (std::vector<uint32_t>{0x02FFFF00, 0xFFFFFF01, 0xFFFFFF01}));
}

}  // namespace
