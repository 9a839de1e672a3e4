// vorktool textscreen and vorktool render on text screens, run as the issue maker runs them.
#include <gtest/gtest.h>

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

// Binary mode keeps the bytes comparable on every platform. A file that cannot be opened reads as
// an empty string.
std::string ReadAll(const path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Positions count from 0, while cursor escapes count from 1: "\x1b[3;10H" is row 2, column 9.
struct Cell {
    int screen, row, column;
    unsigned char character, attribute;
};

// Screens of blank cells (space, light grey on black) with the given cells set.
std::string Expected(int screens, const std::vector<Cell>& cells) {
    std::string out;
    for (int i = 0; i < screens * 2000; ++i) out += std::string(" \x07", 2);
    for (const Cell& c : cells) {
        // Screen 1, row 2, column 3 gives 4000 + (2 * 80 + 3) * 2 = 4326. Nothing checks the
        // range, so a cell must lie within the requested screens.
        size_t at = size_t(c.screen * 4000 + (c.row * 80 + c.column) * 2);
        out[at] = char(c.character);
        out[at + 1] = char(c.attribute);
    }
    return out;
}

// The run stays on one row and does not wrap, so column plus length may not exceed 80.
std::vector<Cell> Text(int screen, int row, int column, const std::string& text, unsigned char attribute) {
    std::vector<Cell> cells;
    for (size_t i = 0; i < text.size(); ++i)
        cells.push_back({screen, row, column + int(i), static_cast<unsigned char>(text[i]), attribute});
    return cells;
}

std::vector<Cell> Join(std::initializer_list<std::vector<Cell>> parts) {
    std::vector<Cell> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class TextScreenToolTest : public texttest::TextTest {
  protected:
    // Returns the program's exit status and replaces err_ with the error output of this run alone,
    // so check err_ before the next call.
    int Run(const std::string& args) {
        int status =
            vtest::RunProgram(VORKTOOL, args, (dir_ / "out.txt").string(), (dir_ / "err.txt").string());
        err_ = ReadAll(dir_ / "err.txt");
        return status;
    }
    std::string err_;
};

// Escape colours are renumbered for attributes: red is 1 in "\x1b[31m" but 4 in the cell. Bold
// green becomes 0x0A, and blue paper with bright yellow 0x1E; blink adds 0x80 for 0x9E, and
// reverse then swaps the lower three bits of both halves, giving 0xE9. Indexed and RGB colours
// land on one of the 16 attribute colours.
TEST_F(TextScreenToolTest, ColourEscapesBecomeCells) {
    const std::string row80(80, 'x');
    // In the cursor case the save happens at row 1, column 11, where "g" lands after the restore;
    // the final erase covers the cursor's own cell and paints with the current red paper, hence
    // 0x47. In the wrap case the newline after a full row adds no blank row, and neither the
    // doubled form feed nor the clears around "r" add a blank screen to the four.
    const struct {
        const char* what;
        std::string input;
        const char* options;
        int screens;
        std::vector<Cell> cells;
        const char* warning;  // part of the error output, "" for none
    } cases[] = {
        {"colours, bold, blink, reverse and reset",
         "\x1b[31mR\x1b[1;32mG\x1b[0;44;93mB\x1b[5mK\x1b[7mV\x1b[0mw\r\n\x1b[38;5;21mc\x1b[48;2;250;250;"
         "250mt",
         "", 1,
         Join({{{0, 0, 0, 'R', 0x04},
                {0, 0, 1, 'G', 0x0A},
                {0, 0, 2, 'B', 0x1E},
                {0, 0, 3, 'K', 0x9E},
                {0, 0, 4, 'V', 0xE9},
                {0, 0, 5, 'w', 0x07},
                {0, 1, 0, 'c', 0x09},
                {0, 1, 1, 't', 0xF9}}}),
         ""},
        {"cursor moves, tab and erase",
         "a\x1b[5Cb\tc\x1b[3;10Hd\x1b[Ae\x1b[s\x1b[20;1Hf\x1b[ug\x1b[41m\x1b[5;1Hzz\x1b[1;1H\x1b[5;2H\x1b[1K",
         "", 1,
         Join({{{0, 0, 0, 'a', 0x07},
                {0, 0, 6, 'b', 0x07},
                {0, 0, 8, 'c', 0x07},
                {0, 2, 9, 'd', 0x07},
                {0, 1, 10, 'e', 0x07},
                {0, 19, 0, 'f', 0x07},
                {0, 1, 11, 'g', 0x07},
                {0, 4, 0, ' ', 0x47},
                {0, 4, 1, ' ', 0x47}}}),
         ""},
        {"a full row wraps only when more follows; row 26 and form feeds start screens",
         row80 + "\n" + row80 + "y\n" + std::string(22, '\n') + "n\fq\f\f\x1b[2Jr\x1b[2J", "", 4,
         Join({Text(0, 0, 0, row80, 0x07), Text(0, 1, 0, row80, 0x07), Text(0, 2, 0, "y", 0x07),
               Text(1, 0, 0, "n", 0x07), Text(2, 0, 0, "q", 0x07), Text(3, 0, 0, "r", 0x07)}),
         ""},
        {"UTF-8 to code page 437, with a warning for what has no cell",
         "\xef\xbb\xbf\xe2\x95\x94\xe2\x95\x90\xc3\xa9\xe2\x98\xba\n\xe2\x82\xac.", "", 1,
         Join({{{0, 0, 0, 0xC9, 0x07},
                {0, 0, 1, 0xCD, 0x07},
                {0, 0, 2, 0x82, 0x07},
                {0, 0, 3, 0x01, 0x07},
                {0, 1, 0, '?', 0x07},
                {0, 1, 1, '.', 0x07}}}),
         "line 2, column 1: U+20AC has no cell in code page 437"},
        {"code page 437 bytes stay as they are; 0x1A ends the text", "\xc9\xcd\x01\x82\x1aSAUCE00", "", 1,
         Join({{{0, 0, 0, 0xC9, 0x07}, {0, 0, 1, 0xCD, 0x07}, {0, 0, 2, 0x01, 0x07}, {0, 0, 3, 0x82, 0x07}}}),
         ""},
        {"--cp437 reads UTF-8 bytes as code page 437", "\xc3\xa9", "--cp437", 1,
         Join({{{0, 0, 0, 0xC3, 0x07}, {0, 0, 1, 0xA9, 0x07}}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        texttest::WriteFile(dir_ / "in.txt", c.input);
        ASSERT_EQ(0, Run("textscreen in.txt -o out.scr " + std::string(c.options))) << err_;
        std::string got = ReadAll(dir_ / "out.scr"), want = Expected(c.screens, c.cells);
        EXPECT_EQ(got.size(), want.size());
        // The overload with both end iterators stays within bounds when the sizes differ. To find
        // the cell from the byte, divide by 4000 for the screen and the rest by 160 for the row;
        // an odd byte is an attribute.
        size_t first = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
        EXPECT_TRUE(got == want) << "first difference at byte " << first;
        if (*c.warning) {
            EXPECT_NE(err_.find(c.warning), std::string::npos) << err_;
        } else {
            // A case without a warning demands that the error output is completely empty.
            EXPECT_EQ(err_, "");
        }
    }
}

// Status 2 stands for a command line that is refused, status 1 for an input that cannot be read.
TEST_F(TextScreenToolTest, RefusesWhatTheReaderWouldNotRead) {
    texttest::WriteFile(dir_ / "in.txt", "x");
    EXPECT_EQ(2, Run("textscreen in.txt -o page.aua"));
    EXPECT_NE(err_.find("would not be read as text screens"), std::string::npos) << err_;
    EXPECT_EQ(2, Run("textscreen in.txt -o noextension"));
    EXPECT_EQ(2, Run("textscreen in.txt"));
    EXPECT_EQ(2, Run("textscreen in.txt -o a.scr --ansi"));
    EXPECT_EQ(1, Run("textscreen absent.txt -o a.scr"));
    EXPECT_NE(err_.find("cannot read absent.txt"), std::string::npos) << err_;
    // Two of the runs above named a.scr as output; neither may leave it behind.
    EXPECT_FALSE(texttest::fs::exists(dir_ / "a.scr"));
}

// A font whose glyph 1 is all ink, glyph 2 a left column: the picture follows from it alone.
std::string TestFont() {
    std::string font(8, 'F');
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < 14; ++r) font.push_back(char(g == 1 ? 0xFC : g == 2 ? 0x80 : 0));
    return font;
}

TEST_F(TextScreenToolTest, RenderDrawsScreensAsTheViewer) {
    texttest::WriteFile(dir_ / "dos.fnt", TestFont());
    texttest::WriteFile(dir_ / "in.txt", "\x1b[1;37;44m\x01\x02\x1b[0m\x02\f\x1b[31m\x01");
    ASSERT_EQ(0, Run("textscreen in.txt -o art.scr")) << err_;
    // With two screens the output name becomes a pattern: page.png yields page-1.png and
    // page-2.png.
    ASSERT_EQ(0, Run("render . art.scr -o page.png")) << err_;
    for (int screen = 0; screen < 2; ++screen) {
        // The plain background, the 480 x 350 text area at 80, 50; black is not drawn.
        std::vector<uint32_t> expected(640 * 480, 0x202020);
        // Rebuilds one cell by hand from the test font: a full glyph inks all six columns, a left
        // glyph only column 0. Cell 2 starts at x = 80 + 2 * 6 = 92.
        auto cell = [&](int column, uint32_t ink, uint32_t paper, bool left) {
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 6; ++x) {
                    uint32_t colour = (!left || x == 0) ? ink : paper;
                    // Colour 0 is skipped, so the 0x202020 background shows through black paper.
                    if (colour) expected[size_t(50 + y) * 640 + size_t(80 + column * 6 + x)] = colour;
                }
        };
        if (screen == 0) {
            cell(0, 0xFEFEFE, 0x00007F, false);
            cell(1, 0xFEFEFE, 0x00007F, true);
            cell(2, 0x7F7F7F, 0, true);
        } else {
            cell(0, 0x7F0000, 0, false);
        }
        std::vector<unsigned char> png;
        // The comparison is between encoded files, so it relies on the tool encoding with the same
        // settings as EncodePNG here.
        ASSERT_EQ(1, EncodePNG(expected.data(), 640, 480, &png));
        std::string name = "page-" + std::to_string(screen + 1) + ".png";
        EXPECT_TRUE(ReadAll(dir_ / name) == std::string(png.begin(), png.end())) << name;
    }
    EXPECT_FALSE(texttest::fs::exists(dir_ / "page-3.png"));

    texttest::WriteFile(dir_ / "short.scr", std::string(4001, ' '));
    EXPECT_EQ(1, Run("render . short.scr -o bad.png"));
    EXPECT_NE(err_.find("whole screens of 4000 bytes (size 4001)"), std::string::npos) << err_;
}

}  // namespace
