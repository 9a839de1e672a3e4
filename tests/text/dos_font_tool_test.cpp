// vorktool dosfont on console fonts the tests write (PSF 2 with a Unicode table, gzipped
// PSF 1 in code page 437 order, BDF), and the result drawn by the reader's text screens.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "portable.h"
#include "text/png_writer.h"
#include "text_fixture.h"

namespace {

using texttest::fs::path;

// The stream is not checked: a file that could not be opened reads as an empty string, so a
// missing output shows up as a wrong size or a failed search.
std::string ReadAll(const path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Least significant byte first, the order of both the PSF 2 header and the gzip trailer: 16
// becomes 10 00 00 00.
void U32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(char(v >> (8 * i)));
}

// 8 x 16 glyphs, each given by its ink pixels, with their characters as UTF-8.
std::string Psf2(const std::vector<std::vector<std::pair<int, int>>>& ink,
                 const std::vector<std::string>& chars) {
    std::string f = "\x72\xb5\x4a\x86";
    // Version 0, header size 32 (the 4 magic bytes and these 7 fields of 4), flag 1 for a Unicode
    // table, the glyph count, 16 bytes a glyph, height 16, width 8.
    for (uint32_t v : {0u, 32u, 1u, uint32_t(ink.size()), 16u, 16u, 8u}) U32(&f, v);
    for (const auto& pixels : ink) {
        std::string g(16, '\0');
        // The top bit is the leftmost pixel, so x = 3 sets 0x10. y must stay below 16, and an x
        // above 7 would set nothing.
        for (auto [x, y] : pixels) g[size_t(y)] = char(g[size_t(y)] | (0x80 >> x));
        f += g;
    }
    // One entry for each glyph, in glyph order, so chars must be as long as ink. 0xFF ends an
    // entry because it cannot occur in UTF-8; an entry may hold several characters.
    for (const std::string& c : chars) f += c + "\xff";
    return f;
}

// Both corners belong to the rectangle: Rect(1, 2, 6, 2) is a bar of six pixels.
std::vector<std::pair<int, int>> Rect(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> p;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) p.push_back({x, y});
    return p;
}

// A gzip member of stored deflate blocks.
std::string Gzip(const std::string& data) {
    // The length is given because the header holds zero bytes, at which the literal would
    // otherwise end. No flags are set, so no file name or other field follows.
    std::string g("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    // A stored block has a 16-bit length, hence steps of 65535. The test for at == 0 gives empty
    // data its one final block, without which the stream would have no end.
    for (size_t at = 0; at < data.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, data.size() - at);
        g.push_back(at + n >= data.size() ? 1 : 0);
        // The length and then its complement, each low byte first: 3 is written as 03 00 FC FF.
        g.push_back(char(n));
        g.push_back(char(n >> 8));
        g.push_back(char(~n));
        g.push_back(char(~n >> 8));
        g += data.substr(at, n);
        if (data.empty()) break;
    }
    U32(&g,
        static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const unsigned char*>(data.data()), data.size())));
    U32(&g, uint32_t(data.size()));
    return g;
}

// The 14 rows of a glyph of dos.fnt.
std::string Rows(const std::string& fnt, int code) {
    // Glyphs follow a header of 8 bytes in code order, so 'A' (65) starts at 8 + 65 * 14 = 918.
    return fnt.substr(8 + size_t(code) * 14, 14);
}

std::string Expect(std::initializer_list<unsigned> rows) {
    std::string s;
    for (unsigned r : rows) s.push_back(char(r));
    return s;
}

class DosFontToolTest : public texttest::TextTest {
  protected:
    // Returns the exit status. err_ holds the messages of the latest run alone, while standard
    // output stays in out.txt. Tests pass bare file names and look for the results in dir_.
    int Run(const std::string& args) {
        int status =
            vtest::RunProgram(VORKTOOL, args, (dir_ / "out.txt").string(), (dir_ / "err.txt").string());
        err_ = ReadAll(dir_ / "err.txt");
        return status;
    }
    std::string err_;
};

// An 'A' of a bar and a post in columns 1-6, rows 2-13 (cut to the six columns and the
// fourteen rows round them); a full block; a dot that shows both the smiley and é.
std::string TestPsf2() {
    // Cutting drops column 0 and row 0, so everything moves up and left by one: the bar of row 2
    // lands in row 1 as 0xFC, and the dot at (3, 8) in row 7 as 0x20.
    std::vector<std::pair<int, int>> a = Rect(1, 2, 6, 2), post = Rect(1, 3, 1, 13);
    a.insert(a.end(), post.begin(), post.end());
    return Psf2({{}, a, Rect(0, 0, 7, 15), {{3, 8}}}, {" ", "A", "\xe2\x96\x88", "\xe2\x98\xba\xc3\xa9"});
}

TEST_F(DosFontToolTest, ConsoleFontsBecomeDosFnt) {
    // Mode 0 means 256 glyphs and no Unicode table, so a glyph's place in the file is its only
    // code; 14 is the height. The length is explicit because the mode byte is zero.
    std::string psf1 = std::string("\x36\x04\x00\x0e", 4);
    // 'B' is a diagonal inside the first six columns and must come through whole. The line at 0xC4
    // is eight pixels wide and is cut from 0xFF to 0xFC.
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < 14; ++r)
            psf1.push_back(g == 'B' ? char(0x80 >> (r % 6)) : g == 0xC4 && r == 6 ? '\xff' : '\0');
    std::string column;  // a vertical line down the whole glyph
    for (int i = 0; i < 13; ++i) column += "80\n";
    // 'B' starts one column right of the origin and stands on the baseline. With an ascent of 11
    // its three rows are 8 to 10, and F0 shifted by one is 78. The vertical line fills the font's
    // 13 rows, yet the cell has 14, so the last row shows whether it was continued.
    std::string bdf =
        "STARTFONT 2.1\nFONT -misc-test\nFONTBOUNDINGBOX 6 13 0 -2\nFONT_ASCENT 11\nFONT_DESCENT 2\n"
        "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nCHARS 2\n"
        "STARTCHAR B\nENCODING 66\nBBX 4 3 1 0\nBITMAP\nF0\n90\nF0\nENDCHAR\n"
        "STARTCHAR uni2502\nENCODING 9474\nBBX 1 13 2 -2\nBITMAP\n" +
        column + "ENDCHAR\nENDFONT\n";
    const std::string none(14, '\0');
    const struct {
        const char* what;
        std::string file;
        std::vector<std::pair<int, std::string>> glyphs;  // code, its rows
        const char* warning;
    } cases[] = {
        {"PSF 2 by its Unicode table",
         TestPsf2(),
         {{'A', Expect({0, 0xFC, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0})},
          {0xDB, std::string(14, '\xfc')},
          {0x01, Expect({0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0})},
          {0x82, Expect({0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0})},
          {'B', none}},
         "249 characters of code page 437 are not in the font and stay blank: U+263B"},
        {"gzipped PSF 1 in code page 437 order",
         Gzip(psf1),
         {{'B', Expect({0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x80, 0x40})},
          {0xC4, Expect({0, 0, 0, 0, 0, 0, 0xFC, 0, 0, 0, 0, 0, 0, 0})},
          {'A', none}},
         ""},
        {"BDF on its baseline; box lines run on down the cell",
         bdf,
         {{'B', Expect({0, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x48, 0x78, 0, 0, 0})},
          {0xB3, std::string(14, '\x20')}},
         "253 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        texttest::WriteFile(dir_ / "font.in", c.file);
        ASSERT_EQ(0, Run("dosfont font.in -o dos.fnt")) << err_;
        std::string fnt = ReadAll(dir_ / "dos.fnt");
        // Fatal, because Rows would throw on a file too short for the code it is asked for.
        ASSERT_EQ(fnt.size(), 8u + 256 * 14);
        for (const auto& [code, rows] : c.glyphs) EXPECT_TRUE(Rows(fnt, code) == rows) << "glyph " << code;
        // An empty warning means that nothing is checked about the messages of that case.
        if (*c.warning) {
            EXPECT_NE(err_.find(c.warning), std::string::npos) << err_;
        }
    }
}

// Letters seven columns and sixteen rows high lose like neighbours, never a thin stroke.
TEST_F(DosFontToolTest, LargerGlyphsKeepTheirStrokes) {
    std::vector<std::pair<int, int>> h = Rect(0, 0, 0, 15), right = Rect(6, 0, 6, 15), bar = Rect(0, 7, 6, 7);
    h.insert(h.end(), right.begin(), right.end());
    h.insert(h.end(), bar.begin(), bar.end());
    texttest::WriteFile(dir_ / "big.psfu", Psf2({h}, {"H"}));
    ASSERT_EQ(0, Run("dosfont big.psfu -o dos.fnt")) << err_;
    EXPECT_NE(ReadAll(dir_ / "out.txt").find("narrowed to 6 by joining like columns across, lowered to 14"),
              std::string::npos);
    // Of 16 rows two must go. They have to come from the 15 equal post rows, which leaves 13
    // beside the single bar. Columns 0 and 6 become 0 and 5, which is 0x84.
    std::string rows = Rows(ReadAll(dir_ / "dos.fnt"), 'H');
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\xfc'), 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\x84'), 13);
}

TEST_F(DosFontToolTest, RefusesWhatIsNoFont) {
    texttest::WriteFile(dir_ / "junk", "hello");
    EXPECT_EQ(1, Run("dosfont junk -o dos.fnt"));
    EXPECT_NE(err_.find("not a PSF 1, PSF 2 or BDF font"), std::string::npos) << err_;
    texttest::WriteFile(
        dir_ / "koi.bdf",
        "STARTFONT 2.1\nFONTBOUNDINGBOX 6 13 0 -2\nCHARSET_REGISTRY \"KOI8\"\nCHARSET_ENCODING "
        "\"R\"\nSTARTCHAR a\nENCODING 97\nBITMAP\nENDCHAR\n");
    EXPECT_EQ(1, Run("dosfont koi.bdf -o dos.fnt"));
    EXPECT_NE(err_.find("charset KOI8-R"), std::string::npos) << err_;
    // Forty bytes are the whole header and half of the first glyph.
    texttest::WriteFile(dir_ / "cut.psfu", TestPsf2().substr(0, 40));
    EXPECT_EQ(1, Run("dosfont cut.psfu -o dos.fnt"));
    texttest::WriteFile(dir_ / "bad.gz", "\x1f\x8b\x08garbage");
    EXPECT_EQ(1, Run("dosfont bad.gz -o dos.fnt"));
    EXPECT_NE(err_.find("does not unpack"), std::string::npos) << err_;
    // A command line without -o gives status 2, unlike the 1 for an input that cannot be used.
    EXPECT_EQ(2, Run("dosfont junk"));
    // Holds for all the runs above: a refused input must not leave an output file behind.
    EXPECT_FALSE(texttest::fs::exists(dir_ / "dos.fnt"));
}

// The font made from the PSF is the one the reader's text screens draw with.
TEST_F(DosFontToolTest, TheReaderDrawsWithIt) {
    texttest::WriteFile(dir_ / "font.psfu", TestPsf2());
    ASSERT_EQ(0, Run("dosfont font.psfu -o dos.fnt")) << err_;
    // Bright white for the 'A', then a reset and dark red for byte 0xDB, the full block of code
    // page 437.
    texttest::WriteFile(dir_ / "page.txt", "\x1b[1;37mA\x1b[0;31m\xdb");
    ASSERT_EQ(0, Run("textscreen page.txt -o page.scr --cp437")) << err_;
    ASSERT_EQ(0, Run("render . page.scr 1 -o page.png")) << err_;
    // The expected picture is painted by hand: the text starts at (80, 50), cells are 6 x 14, so
    // the block begins at x = 86.
    std::vector<uint32_t> expected(640 * 480, 0x202020);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The 'A' of TestPsf2 after the cut: its bar in row 1, its post in column 0 of rows 2
            // to 12.
            if ((y == 1) || (x == 0 && y >= 2 && y <= 12))
                expected[size_t(50 + y) * 640 + size_t(80 + x)] = 0xFEFEFE;
            expected[size_t(50 + y) * 640 + size_t(86 + x)] = 0x7F0000;
        }
    }
    std::vector<unsigned char> png;
    ASSERT_EQ(1, EncodePNG(expected.data(), 640, 480, &png));
    // Compared as PNG bytes, so the pixels must agree and the render command must encode them as
    // EncodePNG does here.
    EXPECT_TRUE(ReadAll(dir_ / "page.png") == std::string(png.begin(), png.end()));
}

}  // namespace
