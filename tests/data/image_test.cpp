/*
 * Feeds the picture decoders files made in memory by MakeBmp and, through libjpeg's own encoder,
 * MakeJpeg: whole, cut, altered or of another format. Decoded pixels are 0xRRGGBB with the top
 * byte zero, stored row after row from the top unless bottom-up order is asked for. BMP pixels are
 * compared exactly, JPEG ones through Near because the encoding is lossy. The loading test puts
 * the same kinds of bytes on disk, in a ScopedWorkDir, and finds them by name.
 */
#include "data/image.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_fixtures.h"

namespace {

// Overwrites four bytes in place, lowest first, so the buffer must already reach at + 4. The cast
// to unsigned lets a negative value through as two's complement: -4 becomes FC FF FF FF.
void Put32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

// 24-bit BMP, rows bottom first; pixel (x, y) of the picture is colour(x, y); fill bytes 0xEE.
Bytes MakeBmp(int width, int height, uint32_t (*colour)(int, int)) {
    // A 14-byte file header and a 40-byte info header. Only the fields set below differ from zero:
    // the offset of the pixels at 10, the info header's size at 14, width at 18, height at 22,
    // planes at 26 and bits per pixel at 28.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, width);
    Put32(b, 22, height);
    b[26] = 1;
    b[28] = 24;
    for (int k = 0; k < height; ++k) {
        // k counts rows as the file stores them, y as the picture shows them.
        int y = height - 1 - k;
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            b.push_back(c & 0xFF);
            b.push_back((c >> 8) & 0xFF);
            b.push_back((c >> 16) & 0xFF);
        }
        // A row of 3 * width bytes needs width % 4 more to reach a multiple of 4: width 5 has 15 +
        // 1 = 16, width 7 has 21 + 3 = 24. The fill is not zero, so a reader that takes it for
        // pixels gives wrong colours.
        for (int f = 0; f < width % 4; ++f) b.push_back(0xEE);
    }
    return b;
}

// Each pixel gets its own colour as long as no channel passes 255. The largest picture here, 8 by
// 3, reaches 210 in red and 100 in green; a column 9 would give 270 and spill into the top byte.
uint32_t Pattern(int x, int y) {
    return static_cast<uint32_t>((x * 30) << 16 | (y * 50) << 8 | (x + y));
}

TEST(Bmp, RowsAndFillBytes) {
    for (int width : {5, 6, 7, 8}) {
        Bytes file = MakeBmp(width, 3, Pattern);
        EXPECT_EQ(file.size(), 54u + 3u * (width * 3 + width % 4));
        ImagePtr image = DecodeBMP(file.data(), file.size());
        ASSERT_TRUE(image) << width;
        ASSERT_EQ(image->width, width);
        ASSERT_EQ(image->height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(image->pixels[y * width + x], Pattern(x, y)) << width << " " << x << "," << y;
    }
    // The top-left pixel is the first one of the last row in the file.
    Bytes file = MakeBmp(2, 2, Pattern);
    // Two pixels take 6 bytes and 2 of fill, so the second and last row starts 8 bytes after the
    // headers.
    size_t lastRow = 54 + 8;
    EXPECT_EQ(DecodeBMP(file.data(), file.size())->pixels[0],
              static_cast<uint32_t>(file[lastRow + 2] << 16 | file[lastRow + 1] << 8 | file[lastRow]));
}

TEST(Bmp, AShortFileLeavesTheRestBlack) {
    Bytes file = MakeBmp(4, 4, [](int, int) { return 0xFFFFFFu; });
    file.resize(54 + 12 + 6);  // one row and two pixels of the next (rows from the bottom)
    ImagePtr image = DecodeBMP(file.data(), file.size());
    ASSERT_TRUE(image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Rows are stored from the bottom, so the complete row is y = 3 and the two extra
            // pixels begin y = 2.
            bool covered = y == 3 || (y == 2 && x < 2);
            EXPECT_EQ(image->pixels[y * 4 + x], covered ? 0xFFFFFFu : 0u) << x << "," << y;
        }
}

TEST(Bmp, RefusesHeadersThatCannotBeRight) {
    Bytes good = MakeBmp(2, 2, Pattern);
    // Each case overwrites one header field of a good file. The pixel data is then too short for
    // the large sizes, but shortness alone is no reason to refuse, as the test above shows.
    struct {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {{"zero width", 18, 0},
                 {"zero height", 22, 0},
                 {"negative width", 18, -4},
                 {"absurd", 18, 1 << 20},
                 {"one column over 4096 x 4096", 18, 4097}};
    for (const auto& c : cases) {
        Bytes bad = good;
        Put32(bad, c.at, c.value);
        // With both sides at 1 << 20 the pixel count is 2^40, which does not fit in 32 bits.
        if (c.at == 18 && c.value == (1 << 20)) Put32(bad, 22, 1 << 20);
        // 4097 x 4096 is 16781312 pixels, 4096 more than the 16777216 of 4096 x 4096.
        if (c.at == 18 && c.value == 4097) Put32(bad, 22, 4096);
        EXPECT_FALSE(DecodeBMP(bad.data(), bad.size())) << c.what;
    }
    EXPECT_FALSE(DecodeBMP(good.data(), 53)) << "header does not fit";
    Bytes notBm = good;
    notBm[1] = 'X';
    EXPECT_FALSE(DecodeBMP(notBm.data(), notBm.size()));
}

// Encodes a picture whose left half is one colour and right half another.
Bytes MakeJpeg(int width, int height, J_COLOR_SPACE space, int components, const unsigned char* left,
               const unsigned char* right, bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null makes libjpeg allocate the output with malloc and enlarge it as needed.
    // The caller owns it, which is why it is released with free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // Reads the input colour space, so that must be set first. It also resets the coding
    // parameters, so quality and progression have to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(width * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) row[x * components + c] = (x < width / 2 ? left : right)[c];
        // The bottom quarter is white (for CMYK: no ink, Adobe's inverted samples), so
        // that row order shows.
        if (cinfo.next_scanline >= static_cast<unsigned>(height * 3 / 4))
            for (int i = 0; i < width * components; ++i) row[i] = 255;
        JSAMPROW r = row.data();
        // Advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Flushes the last bytes and stores the final buffer address and size, so the copy into out
    // must come after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Compares channel by channel, since a difference of the whole numbers would let a small error in
// red outweigh a large one in blue. A pixel with a nonzero top byte never passes.
bool Near(uint32_t pixel, uint32_t expected, int tolerance = 6) {
    for (int shift : {16, 8, 0}) {
        int a = (pixel >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
        if (std::abs(a - b) > tolerance) return false;
    }
    return (pixel >> 24) == 0;
}

TEST(Jpeg, DecodesColourGreyAndCmyk) {
    const unsigned char red[] = {200, 30, 40}, blue[] = {20, 40, 220};
    const unsigned char dark[] = {60}, light[] = {190};
    Bytes rgb = MakeJpeg(32, 16, JCS_RGB, 3, red, blue);
    Bytes grey = MakeJpeg(32, 16, JCS_GRAYSCALE, 1, dark, light);
    // The expected values are the source colours in hex: 200, 30, 40 is C8 1E 28 and grey 60 is 3C
    // in all three channels.
    struct {
        const char* what;
        const Bytes* file;
        uint32_t left, right;
    } cases[] = {{"rgb", &rgb, 0xC81E28, 0x1428DC}, {"grey", &grey, 0x3C3C3C, 0xBEBEBE}};
    for (const auto& c : cases) {
        ImagePtr image = DecodeJPEG(c.file->data(), c.file->size(), 0);
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->width, 32);
        EXPECT_EQ(image->height, 16);
        // Columns 3 and 28 of row 2 lie well away from the colour change at column 16 and from the
        // white that starts at row 12.
        EXPECT_TRUE(Near(image->pixels[2 * 32 + 3], c.left))
            << c.what << std::hex << image->pixels[2 * 32 + 3];
        EXPECT_TRUE(Near(image->pixels[2 * 32 + 28], c.right))
            << c.what << std::hex << image->pixels[2 * 32 + 28];
        EXPECT_TRUE(Near(image->pixels[15 * 32 + 3], 0xFFFFFF)) << c.what;
    }
    // CMYK with the Adobe marker libjpeg writes, samples inverted as Adobe stores them:
    // full cyan ink only gives cyan.
    const unsigned char cyan[] = {0, 255, 255, 255}, none[] = {255, 255, 255, 255};
    Bytes cmyk = MakeJpeg(32, 16, JCS_CMYK, 4, cyan, none);
    ImagePtr image = DecodeJPEG(cmyk.data(), cmyk.size(), 0);
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(image->pixels[2 * 32 + 3], 0x00FFFF, 8)) << std::hex << image->pixels[2 * 32 + 3];
    EXPECT_TRUE(Near(image->pixels[2 * 32 + 28], 0xFFFFFF, 8));
}

TEST(Jpeg, BottomUpPutsTheTopRowLast) {
    const unsigned char black[] = {0, 0, 0};
    // The picture is 16 rows high, so rows 0 to 11 are black and 12 to 15 white, and the two
    // orders cannot look alike.
    Bytes file = MakeJpeg(16, 16, JCS_RGB, 3, black, black);
    ImagePtr down = DecodeJPEG(file.data(), file.size(), 0);
    ImagePtr up = DecodeJPEG(file.data(), file.size(), 1);
    ASSERT_TRUE(down && up);
    EXPECT_TRUE(Near(down->pixels[0], 0));
    EXPECT_TRUE(Near(down->pixels[15 * 16], 0xFFFFFF));
    // Exact equality is right even for JPEG here: both decodes read the same bytes and may differ
    // only in row order.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(up->pixels[y * 16 + x], down->pixels[(15 - y) * 16 + x]);
}

TEST(Jpeg, TruncatedFilesEndAsIfCompleteAndGarbageFails) {
    const unsigned char grey[] = {128, 128, 128};
    Bytes file = MakeJpeg(64, 64, JCS_RGB, 3, grey, grey);
    // Finds the start-of-scan marker FF DA. Inside compressed scan data an FF is followed by 00 or
    // a restart marker, so the pair does not turn up there by chance.
    size_t scan = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    // Keeps all the headers and the first half of what follows the marker, so the top-left pixel
    // is still decoded from real data.
    Bytes cut(file.begin(), file.begin() + scan + (file.size() - scan) / 2);
    ImagePtr image = DecodeJPEG(cut.data(), cut.size(), 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 64);
    EXPECT_TRUE(Near(image->pixels[0], 0x808080));

    // A start-of-image marker, then a frame header whose length field says 3. That counts its own
    // two bytes and leaves one for the content, too little for a frame.
    Bytes garbage = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01, 0x02, 0x03};
    EXPECT_FALSE(DecodeJPEG(garbage.data(), garbage.size(), 0));
    Bytes text = ToBytes("not a picture at all");
    EXPECT_FALSE(DecodeJPEG(text.data(), text.size(), 0));
    EXPECT_FALSE(DecodeJPEG(file.data(), 0, 0));
}

// A cut file decodes, and what it lacks is said the way a cut BMP's is; libjpeg's own
// warnings are not printed.
TEST(Jpeg, ACutFileIsSaidToBeCutShort) {
    const unsigned char red[] = {220, 0, 0}, blue[] = {0, 0, 220};
    Bytes file = MakeJpeg(64, 64, JCS_RGB, 3, red, blue);
    Bytes progressive = MakeJpeg(64, 64, JCS_RGB, 3, red, blue, true);
    // Halfway through the file's longest scan.
    auto half = [](const Bytes& b) {
        std::vector<size_t> scans;
        for (size_t i = 0; i + 1 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == 0xDA) scans.push_back(i);
        // The file's end closes the last scan. With scans at 600, 700 and 1500 in a file of 1600
        // bytes, the longest runs from 700 for 800 bytes and the cut falls at 1100.
        scans.push_back(b.size());
        size_t from = 0, length = 0;
        for (size_t k = 0; k + 1 < scans.size(); ++k)
            if (scans[k + 1] - scans[k] > length) from = scans[k], length = scans[k + 1] - scans[k];
        return Bytes(b.begin(), b.begin() + long(from + length / 2));
    };
    const struct {
        const char* what;
        Bytes bytes;
        const char* note;  // its start; null for none
    } cases[] = {
        {"whole", file, nullptr},
        {"without its end marker", Bytes(file.begin(), file.end() - 2), nullptr},
        {"cut", half(file), "is cut short: "},
        {"progressive, cut", half(progressive),
         "is cut short: the file ends inside one of its scans, so the picture shows coarser or in part grey"},
    };
    for (const auto& c : cases) {
        // Capturing covers only JpegDifferences; the decode further down runs after it has ended.
        testing::internal::CaptureStderr();
        std::vector<std::string> notes = JpegDifferences(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        ImageError why;
        EXPECT_TRUE(DecodeJPEG(c.bytes.data(), c.bytes.size(), 0, &why)) << c.what << ": " << why.text;
        if (!c.note) {
            // notes[0] is evaluated only if the check fails, and then there is at least one note.
            EXPECT_TRUE(notes.empty()) << c.what << ": " << notes[0];
            continue;
        }
        ASSERT_EQ(notes.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(notes[0].rfind(c.note, 0), 0u) << c.what << ": " << notes[0];
        EXPECT_EQ(PictureDifferences(c.bytes.data(), c.bytes.size()), notes) << c.what;
    }
    // The rows after the cut are the grey that libjpeg fills in, and the note counts them.
    Bytes cut = half(file);
    std::string note = JpegDifferences(cut.data(), cut.size())[0];
    // atoi reads the digits right after the prefix and stops at the space. The count must lie
    // strictly between 0 and 64, as the cut leaves some rows whole and loses others.
    int missing = std::atoi(note.c_str() + std::strlen("is cut short: "));
    EXPECT_GT(missing, 0);
    EXPECT_LT(missing, 64);
    EXPECT_NE(note.find(" of its 64 rows are missing or incomplete, and show grey"), std::string::npos)
        << note;
    ImagePtr image = DecodeJPEG(cut.data(), cut.size(), 0);
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(image->pixels[0], 0xDC0000, 12));
    EXPECT_FALSE(Near(image->pixels[63 * 64], 0xFFFFFF, 12));  // the white bottom quarter is lost
}

TEST(Jpeg, OtherPicturesUnderAJpegNameAreNamedForWhatTheyAre) {
    // The dots only pad the signatures. The PNG and GIF texts add which formats the reader takes;
    // the BMP text does not.
    const struct {
        Bytes bytes;
        const char* text;
    } cases[] = {
        {MakeBmp(3, 2, Pattern), "is a BMP picture, not a JPEG"},
        {ToBytes("\x89PNG\r\n\x1A\n...."),
         "is a PNG picture, not a JPEG (the reader reads BMP and JPEG pictures)"},
        {ToBytes("GIF89a......"), "is a GIF picture, not a JPEG (the reader reads BMP and JPEG pictures)"},
    };
    for (const auto& c : cases) {
        ImageError why;
        EXPECT_FALSE(DecodeJPEG(c.bytes.data(), c.bytes.size(), 0, &why)) << c.text;
        EXPECT_EQ(why.kind, IMAGE_REFUSED);
        EXPECT_EQ(why.text, c.text);
    }
}

TEST(LoadImage, PicksTheDecoderByContentNotByName) {
    // Must come before the writes, which use relative paths.
    ScopedWorkDir dir;
    const unsigned char green[] = {0, 200, 0};
    // A JPEG under a .bmp name: LoadImage has to open it, while LoadBMP has to refuse it.
    WriteDiskFile("photo.bmp", MakeJpeg(8, 8, JCS_RGB, 3, green, green));
    WriteDiskFile("data/Real.BMP", MakeBmp(3, 2, Pattern));
    ImagePtr jpeg = LoadImage("photo.bmp");
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(Near(jpeg->pixels[0], 0x00C800));
    EXPECT_FALSE(LoadBMP("photo.bmp"));
    // Written as data/Real.BMP, so finding it takes a lookup that tries the data folder and
    // ignores case.
    ImagePtr bmp = LoadImage("real.bmp");
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->pixels[1], Pattern(1, 0));
    ImagePtr viaBmp = LoadBMP("REAL.bmp");
    ASSERT_TRUE(viaBmp);
    EXPECT_EQ(viaBmp->pixels, bmp->pixels);
    EXPECT_FALSE(LoadJPEG("real.bmp", 0));
    EXPECT_FALSE(LoadImage("missing.jpg"));
}

}  // namespace
