/*
 * Loads 4000-byte text screens and draws them into a 32-bit pixel buffer, checking page counts,
 * colours and single pixels. The fixture makes a scratch folder current and puts a generated font
 * there, because pages and font are opened by bare name. A test writes a page of identical cells,
 * loads it into a TextScreen and picks the page through currentScreen, so the expected pixels
 * follow from the glyph and attribute alone.
 */
#include "text/text_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFullGlyph = 1;  // every pixel ink
constexpr int kLeftGlyph = 2;  // only the leftmost column ink

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Eight filler bytes take the place of the header, then come 256 glyphs of 14 rows at one byte a
// row, 3592 bytes in all. Bit 7 is the leftmost pixel.
std::string DosFont() {
    std::string font(8, 'H');
    for (int glyph = 0; glyph < 256; glyph++) {
        for (int row = 0; row < 14; row++) {
            unsigned char bits = 0;
            if (glyph == kFullGlyph) bits = 0xFF;  // bits 1 and 0 are not pixels
            if (glyph == kLeftGlyph) bits = 0x80;
            font.push_back(static_cast<char>(bits));
        }
    }
    return font;
}

// A screen whose cells all hold the same character and attribute.
std::string Screen(int character, int attribute) {
    std::string screen;
    // 80 x 25 cells of two bytes, character first, make exactly one 4000-byte screen.
    for (int i = 0; i < 2000; i++) {
        screen.push_back(static_cast<char>(character));
        screen.push_back(static_cast<char>(attribute));
    }
    return screen;
}

class TextScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = fs::current_path();
        dir_ = vtest::MakeScratchFolder("vork-textscreen");
        fs::current_path(dir_);
        // Only the bare name: the "DATA\" try fails first.
        WriteFile(dir_ / "dos.fnt", DosFont());
    }
    void TearDown() override {
        // This also runs after tests that load nothing, such as PaletteTable, so it has to accept
        // a TextScreen in its initial state.
        FreeTextScreens(&screen_);
        // The scratch folder must stop being the current one first, as some systems refuse to
        // delete the current folder.
        fs::current_path(saved_);
        fs::remove_all(dir_);
    }
    fs::path saved_, dir_;
    TextScreen screen_;
};

TEST_F(TextScreenTest, PageCountFollowsTheFileSize) {
    // 80 bytes beyond a full screen (4080) are tolerated, but one extra byte (4001) is refused, as
    // is a file short of one screen.
    const struct {
        size_t size;
        int ok;
        int pages;
    } cases[] = {{8000, 1, 2}, {4080, 1, 1}, {4000, 1, 1}, {4001, 0, 0}, {3999, 0, 0}, {80, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        WriteFile(dir_ / "page.txt", std::string(c.size, '\x07'));
        TextScreen screen;
        EXPECT_EQ(c.ok, LoadTextScreens("page.txt", &screen)) << c.size;
        EXPECT_EQ(c.pages, screen.screenCount) << c.size;
        if (c.ok) {
            EXPECT_EQ(80, screen.columns);
            EXPECT_EQ(25, screen.rows);
            EXPECT_EQ(0, screen.currentScreen);
        }
        FreeTextScreens(&screen);
    }
}

TEST_F(TextScreenTest, MissingFileFails) {
    EXPECT_EQ(0, LoadTextScreens("missing.txt", &screen_));
}

TEST_F(TextScreenTest, PaletteTable) {
    // Bit 0 of the index is blue, bit 1 green and bit 2 red; bit 3 raises 0x7F to 0xFE. Entry 8
    // has no colour bit to raise and stays black.
    const uint32_t expected[16] = {0x000000, 0x00007F, 0x007F00, 0x007F7F, 0x7F0000, 0x7F007F,
                                   0x7F7F00, 0x7F7F7F, 0x000000, 0x0000FE, 0x00FE00, 0x00FEFE,
                                   0xFE0000, 0xFE00FE, 0xFEFE00, 0xFEFEFE};
    for (int v = 0; v < 16; v++) EXPECT_EQ(expected[v], TextAttributeColor(v)) << v;
}

TEST_F(TextScreenTest, DrawsCellsWithTheirColoursFromTheMargin) {
    // Screen 0: white ink on dark blue paper, screen 1: the left-column glyph in grey on black.
    WriteFile(dir_ / "two.txt", Screen(0, 0x1F) + Screen(kLeftGlyph, 0x07));
    ASSERT_EQ(1, LoadTextScreens("two.txt", &screen_));
    const int w = 640, h = 480;
    const uint32_t below = 0x123456;
    std::vector<uint32_t> target(w * h, below);

    // The result is the left margin: (640 - 80 * 6) / 2 = 80.
    EXPECT_EQ(80, DrawTextScreen(target.data(), w, h, &screen_));
    // Glyph 0 has no ink: paper everywhere in the text area 80..559 x 50..399.
    EXPECT_EQ(0x00007Fu, target[50 * w + 80]);
    EXPECT_EQ(0x00007Fu, target[399 * w + 559]);
    EXPECT_EQ(below, target[49 * w + 80]);
    EXPECT_EQ(below, target[50 * w + 79]);
    EXPECT_EQ(below, target[400 * w + 80]);
    EXPECT_EQ(below, target[50 * w + 560]);

    std::fill(target.begin(), target.end(), below);
    screen_.currentScreen = 1;
    DrawTextScreen(target.data(), w, h, &screen_);
    // Ink in the first column of every cell; black paper is not drawn.
    EXPECT_EQ(0x7F7F7Fu, target[50 * w + 80]);
    EXPECT_EQ(below, target[50 * w + 81]);
    // Row 63 is the last of the cell's 14 rows (50 + 13), and column 86 starts the second cell.
    EXPECT_EQ(0x7F7F7Fu, target[63 * w + 86]);
    EXPECT_EQ(below, target[63 * w + 87]);
}

TEST_F(TextScreenTest, AttributeSplitAndFullGlyph) {
    WriteFile(dir_ / "one.txt", Screen(kFullGlyph, 0x1F));
    ASSERT_EQ(1, LoadTextScreens("one.txt", &screen_));
    EXPECT_EQ(15, screen_.cells[0].foreground);
    EXPECT_EQ(1, screen_.cells[0].background);
    std::vector<uint32_t> target(640 * 480, 0);
    DrawTextScreen(target.data(), 640, 480, &screen_);
    // All six columns are ink: bits 1 and 0 of a row do not widen the glyph.
    for (int x = 80; x < 86; x++) EXPECT_EQ(0xFEFEFEu, target[50 * 640 + x]);
}

TEST_F(TextScreenTest, NarrowTargetIsClippedNotOverrun) {
    WriteFile(dir_ / "one.txt", Screen(kFullGlyph, 0x1F));
    ASSERT_EQ(1, LoadTextScreens("one.txt", &screen_));
    // The 16 extra pixels are guards that show a write past the end of the 100 x 100 picture.
    std::vector<uint32_t> target(100 * 100 + 16, 0xABCDEF);
    // The margin turns negative, -190, so target column 0 shows text column 190, which lies in
    // cell 31.
    EXPECT_EQ((100 - 480) / 2, DrawTextScreen(target.data(), 100, 100, &screen_));
    EXPECT_EQ(0xFEFEFEu, target[50 * 100 + 0]);
    for (int i = 100 * 100; i < 100 * 100 + 16; i++) EXPECT_EQ(0xABCDEFu, target[i]);
}

}  // namespace
