// BMPs as ImageMagick writes them every day, decoded as ImageMagick itself reads them back.
#include "data/bmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/image.h"
#include "data_fixtures.h"

namespace {

namespace fs = std::filesystem;

// A shell that cannot find the program returns a nonzero status, so a missing convert and a
// failing one both give false.
bool HaveConvert() {
    return std::system("convert -version > /dev/null 2>&1") == 0;
}

// The text goes to a shell as it is: spaces separate the arguments, and file names must not need
// quoting.
bool Convert(const std::string& arguments) {
    return std::system(("convert " + arguments + " 2> /dev/null").c_str()) == 0;
}

// A binary PPM as ImageMagick writes it: "P6 W H 255" and RGB triples.
std::vector<uint32_t> ReadPpm(const fs::path& path, int* width, int* height) {
    Bytes b = ReadDiskFile(path);
    std::string text(b.begin(), b.end());
    size_t at = 0;
    // Skips blanks, then reads digits and leaves at on the first character after them. Without
    // digits it returns 0.
    auto number = [&]() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
        int n = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') n = n * 10 + (text[at++] - '0');
        return n;
    };
    // On a file of another kind the result is empty, and width and height keep what the caller put
    // there.
    if (text.compare(0, 2, "P6") != 0) return {};
    at = 2;
    *width = number();
    *height = number();
    // The largest sample value is read only to step past it; samples are taken as one byte each.
    number();
    // Exactly one blank ends the header. Skipping more would lose pixels, since a sample of 10 or
    // 32 looks like a line feed or a space.
    ++at;
    std::vector<uint32_t> pixels;
    // Packs a triple as 0xRRGGBB, so 255 0 0 becomes 0xFF0000. An incomplete triple at the end is
    // dropped.
    for (size_t p = at; p + 2 < b.size(); p += 3) pixels.push_back(b[p] << 16 | b[p + 1] << 8 | b[p + 2]);
    return pixels;
}

// Eight colours in a 5 x 3 picture, so that a shifted or mirrored row shows; an odd width
// so that rows carry fill bytes. The 27-colour one needs an 8-bit palette.
const char kEightColours[] =
    "P3 5 3 255\n255 0 0 0 255 0 0 0 255 255 255 0 0 255 255\n255 0 255 255 255 255 0 0 0 255 0 0 0 255 0\n"
    "0 0 255 0 0 0 255 255 255 255 0 255 255 255 0\n";

std::string TwentySevenColours() {
    std::string s = "P3 9 3 255\n";
    // The three base-3 digits of i choose the levels 0, 128 or 255, so no colour comes twice. For
    // i = 14 the digits are 2, 1, 1 and the pixel is 255 128 128.
    for (int i = 0; i < 27; ++i) {
        int v[3] = {i % 3, i / 3 % 3, i / 9};
        for (int c : v) s += std::to_string(c == 0 ? 0 : c == 1 ? 128 : 255) + " ";
        if (i % 9 == 8) s += "\n";
    }
    return s;
}

class BmpForms : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests below can take
        // convert and both source pictures for granted.
        if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/install-deps)";
        WriteDiskFile("eight.ppm", kEightColours);
        WriteDiskFile("many.ppm", TwentySevenColours());
    }
    // Our picture of file against ImageMagick's own reading of it.
    void ExpectAsImageMagickReadsIt(const std::string& file) {
        // "-depth 8" makes the PPM hold one byte for each sample, as ReadPpm expects. A failed
        // ASSERT in this helper leaves only the helper, so the loop that calls it goes on with the
        // next file.
        ASSERT_TRUE(Convert(file + " -depth 8 truth.ppm")) << file;
        int width = 0, height = 0;
        std::vector<uint32_t> truth = ReadPpm("truth.ppm", &width, &height);
        ImageError why;
        ImagePtr image = LoadBMP(file.c_str(), &why);
        ASSERT_TRUE(image) << file << ": " << why.text;
        // The sizes are compared first because the flat pixel list alone could not tell a 5 x 3
        // picture from a 3 x 5 one.
        ASSERT_EQ(image->width, width) << file;
        ASSERT_EQ(image->height, height) << file;
        EXPECT_EQ(image->pixels, truth) << file;
    }
    ScopedWorkDir dir;
};

TEST_F(BmpForms, EveryFormImageMagickWrites) {
    // The forms cover true colour, palettes, run lengths, 16-bit pixels and alpha. A PPM has no
    // alpha, so for argb32.bmp and half32.bmp only the colours are compared.
    struct {
        const char* source;
        const char* options;  // then the output file
        const char* file;
    } cases[] = {
        {"eight.ppm", "", "default24.bmp"},  // a 124-byte header: pixels at 138
        {"eight.ppm", "", "BMP3:classic24.bmp"},
        {"eight.ppm", "", "BMP2:os2.bmp"},
        {"eight.ppm", "-type Palette", "palette4.bmp"},
        {"many.ppm", "-type Palette", "palette8.bmp"},
        {"many.ppm", "-type Palette -compress none", "BMP3:palette8v3.bmp"},
        {"many.ppm", "-type Palette -compress RLE", "BMP3:rle8.bmp"},
        {"eight.ppm", "-type Palette -compress RLE", "BMP3:rle4.bmp"},
        {"eight.ppm", "-monochrome", "mono1.bmp"},
        {"eight.ppm", "-define bmp:subtype=RGB565", "rgb565.bmp"},
        {"eight.ppm", "-define bmp:subtype=RGB555", "rgb555.bmp"},
        {"eight.ppm", "-alpha set", "argb32.bmp"},
        {"eight.ppm", "-alpha set -channel A -evaluate set 50% +channel", "half32.bmp"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Convert(std::string(c.source) + " " + c.options + " " + c.file)) << c.file;
        std::string file = c.file;
        // "BMP3:" and "BMP2:" tell ImageMagick which form to write and are not part of the file
        // name. Dropping five characters turns "BMP3:rle8.bmp" into "rle8.bmp".
        if (file.compare(0, 3, "BMP") == 0) file = file.substr(5);
        ExpectAsImageMagickReadsIt(file);
    }
}

TEST_F(BmpForms, TopDownRows) {
    ASSERT_TRUE(Convert("eight.ppm BMP3:up.bmp"));
    Bytes b = ReadDiskFile("up.bmp");
    // The offset is the 14-byte file header plus the 40-byte info header that "BMP3:" asks for;
    // the default form has a longer header and would not fit these numbers.
    const size_t stride = 16, offset = 54;  // 5 pixels of 3 bytes, filled to 16
    Bytes flipped(b.begin(), b.begin() + offset);
    // A BMP normally stores its bottom row first, so copying the stored rows 2, 1, 0 puts the top
    // row first.
    for (int row = 2; row >= 0; --row)
        flipped.insert(flipped.end(), b.begin() + offset + row * stride,
                       b.begin() + offset + (row + 1) * stride);
    int32_t negative = -3;
    // A negative height marks rows stored from the top. At offset 22, -3 is written low byte first
    // as FD FF FF FF.
    for (int i = 0; i < 4; ++i)
        flipped[22 + i] = static_cast<unsigned char>(static_cast<uint32_t>(negative) >> (8 * i));
    WriteDiskFile("down.bmp", flipped);
    ImageError why;
    ImagePtr up = LoadBMP("up.bmp", &why), down = LoadBMP("down.bmp", &why);
    ASSERT_TRUE(up && down) << why.text;
    EXPECT_EQ(up->pixels, down->pixels);
    // Two pictures that were both upside down would still be equal, so the top left pixel is also
    // held against the red of the source.
    EXPECT_EQ(down->pixels[0], 0xFF0000u);
}

// ImageMagick writes run-length coded palettes with 8 bits only; a 4-bit one made here.
TEST(BmpRuns, FourBitRunsAndLiterals) {
    const uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    Bytes b(14 + 40, 0);
    // BMP fields are little-endian, so the low byte goes first.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // The pixels start at 70: 54 bytes of headers and four palette entries of 4 bytes.
    put32(10, 14 + 40 + 16);
    put32(14, 40);
    put32(18, 5);
    put32(22, 2);
    b[26] = 1, b[28] = 4, b[30] = 2;  // BI_RLE4
    put32(46, 4);
    for (uint32_t c : palette) {
        // A palette entry is stored as blue, green, red and a zero byte, so 0xFF0000 becomes 00 00
        // FF 00.
        b.push_back(c & 0xFF), b.push_back((c >> 8) & 0xFF), b.push_back(c >> 16), b.push_back(0);
    }
    // Bottom row: a run of five alternating 1, 2; then three literal nibbles 3, 1, 2 above it.
    for (int v : {0x05, 0x12, 0x00, 0x00, 0x00, 0x03, 0x31, 0x20, 0x00, 0x00, 0x00, 0x01}) b.push_back(v);
    ImageError why;
    ImagePtr image = DecodeBMP(b.data(), b.size(), &why);
    ASSERT_TRUE(image) << why.text;
    EXPECT_EQ(why.kind, IMAGE_LOADED);
    // The top row comes first here, though it is coded last. 05 12 gives the indices 1 2 1 2 1,
    // the red and green bottom row. 00 03 31 20 gives 3, 1, 2, which are blue, red and green, and
    // its last nibble is only fill. The two pixels that the codes leave out stay 0.
    const std::vector<uint32_t> expected = {0x0000FF, 0xFF0000, 0x00FF00, 0,        0,
                                            0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000};
    EXPECT_EQ(image->pixels, expected);
}

// What the reader does not decode is refused with words, never shown wrong.
TEST_F(BmpForms, FormsNotDecodedAreRefusedWithTheirName) {
    ASSERT_TRUE(Convert("eight.ppm default24.bmp"));
    Bytes b = ReadDiskFile("default24.bmp");
    Bytes png = b;
    // Offset 30 is the low byte of the compression field; the rest of the file stays a valid
    // picture, so only this field can cause the refusal.
    png[30] = 5;  // BI_PNG
    WriteDiskFile("png.bmp", png);
    Bytes huffman = b;  // an OS/2 2.x header of 64 bytes, its compression 3
    // The header size matters to the meaning: in a Windows header compression 3 stands for bit
    // masks, in the 64-byte OS/2 header for Huffman coding.
    huffman[14] = 64;
    huffman[30] = 3;
    WriteDiskFile("huffman.bmp", huffman);
    Bytes twoBit = b;
    twoBit[28] = 2;
    WriteDiskFile("twobit.bmp", twoBit);
    Bytes cut(b.begin(), b.begin() + 138);  // ends where the pixels would start
    WriteDiskFile("cut.bmp", cut);
    struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"huffman.bmp",
         "is a BMP with OS/2 Huffman compression, which the reader does not decode (save it uncompressed)"},
        {"png.bmp", "is a BMP with PNG compression, which the reader does not decode (save it uncompressed)"},
        {"twobit.bmp", "is a 2-bit BMP, which the reader does not decode"},
        {"cut.bmp", "is a BMP cut short before its pixels"},
    };
    for (const auto& c : cases) {
        ImageError why;
        EXPECT_FALSE(LoadBMP(c.file, &why)) << c.file;
        EXPECT_EQ(why.kind, IMAGE_REFUSED) << c.file;
        EXPECT_EQ(why.text, c.reason) << c.file;
    }
    ImageError why;
    EXPECT_FALSE(LoadBMP("missing.bmp", &why));
    // An absent file has a kind of its own, so a caller can tell it from one that is there but
    // refused.
    EXPECT_EQ(why.kind, IMAGE_NOT_FOUND);
}

TEST_F(BmpForms, OverTheCapSaysItIsTooLargeWithItsSize) {
    ASSERT_TRUE(Convert("eight.ppm BMP3:big.bmp"));
    Bytes b = ReadDiskFile("big.bmp");
    // Only the width exceeds 4096, so one side over the limit is enough. The file still holds just
    // 5 x 3 pixels, and the expected reason is the size, not the pixels that are lacking.
    for (int i = 0; i < 4; ++i) {
        b[18 + i] = static_cast<unsigned char>(5000u >> (8 * i));
        b[22 + i] = static_cast<unsigned char>(4000u >> (8 * i));
    }
    WriteDiskFile("big.bmp", b);
    ASSERT_TRUE(Convert("-size 4100x4100 xc:red big.jpg"));
    ImageError why;
    for (const char* file : {"big.bmp", "big.jpg"}) {
        EXPECT_FALSE(LoadImage(file, &why)) << file;
        EXPECT_EQ(why.kind, IMAGE_REFUSED) << file;
    }
    // why holds the result of the last file in the loop, so this is the text for big.jpg; changing
    // the order of the files changes it.
    EXPECT_EQ(why.text, "is too large: 4100 x 4100 pixels, more than the 4096 x 4096 the reader takes");
    EXPECT_FALSE(LoadBMP("big.bmp", &why));
    EXPECT_EQ(why.text, "is too large: 5000 x 4000 pixels, more than the 4096 x 4096 the reader takes");
}

TEST_F(BmpForms, DifferencesFromTheFilesMeaningAreNamed) {
    ASSERT_TRUE(Convert("eight.ppm -alpha set -channel A -evaluate set 50% +channel half.bmp"));
    ASSERT_TRUE(Convert("eight.ppm -alpha set opaque.bmp"));
    ASSERT_TRUE(Convert("eight.ppm plain.bmp"));
    Bytes profile = ReadDiskFile("plain.bmp");
    const char mbed[4] = {'D', 'E', 'B', 'M'};  // 'MBED' little-endian
    // Offset 70 is the colour space field, 56 bytes into the info header. It exists only because
    // plain.bmp is written with the long default header.
    for (int i = 0; i < 4; ++i) profile[70 + i] = static_cast<unsigned char>(mbed[i]);
    WriteDiskFile("profile.bmp", profile);
    Bytes cut = ReadDiskFile("plain.bmp");
    // Rows take 16 bytes, so 20 bytes less removes one whole row and 4 bytes of the next, which
    // makes the 2 of 3 rows in the note.
    cut.resize(cut.size() - 20);
    WriteDiskFile("short.bmp", cut);
    // Alpha alone earns no note: opaque.bmp was given the channel too, but only half.bmp has
    // pixels that are not fully opaque.
    struct {
        const char* file;
        std::vector<std::string> notes;
    } cases[] = {
        {"half.bmp", {"has transparent pixels, which the reader shows opaque"}},
        {"opaque.bmp", {}},
        {"plain.bmp", {}},
        {"profile.bmp", {"carries a colour profile, which the reader does not apply"}},
        {"short.bmp", {"is cut short: 2 of its 3 rows are missing or incomplete, and show black"}},
    };
    for (const auto& c : cases) {
        Bytes bytes = ReadDiskFile(c.file);
        EXPECT_EQ(BmpDifferences(bytes.data(), bytes.size()), c.notes) << c.file;
    }
}

}  // namespace
