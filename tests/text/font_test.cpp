/*
 * Loads fonts into the text engine, measures and draws with them in the fixture's 640 x 480
 * pixels, and checks ink, widths, cache counters and collected messages. A font is selected first,
 * then size and colour, then Write draws or TextWidth measures; both fill the same glyph cache.
 * Loaded faces and cached glyphs last until DoneTextEngine, so a test that needs a fresh engine
 * shuts it down, starts it and selects its font again. Several tests put altered or foreign faces
 * into the data folder under the usual names to reach the lookup and failure paths.
 */
#include "text/font.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "text_fixture.h"

namespace {

using texttest::Messages;
using texttest::TextTest;

class FontTest : public TextTest {};

TEST_F(FontTest, WordWrittenTwiceRendersEachGlyphOnce) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    Write("abca", 10, 50);
    // "abca" has three different letters; the second "a" comes from the cache.
    EXPECT_EQ(3, GetGlyphCacheStats().rendered);
    std::vector<uint32_t> first(pixels_.begin(), pixels_.begin() + 640 * 60);
    // Cleared so that the second Write has to draw everything again, now from cached glyphs alone:
    // the counter must stay at 3 and the pixels must match.
    pixels_.assign(pixels_.size(), 0);
    Write("abca", 10, 50);
    EXPECT_EQ(3, GetGlyphCacheStats().rendered);
    EXPECT_EQ(first, std::vector<uint32_t>(pixels_.begin(), pixels_.begin() + 640 * 60));
    EXPECT_GT(InkCount(0), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FontTest, WriteTakesAtMost256Characters) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    SetTextSize(1);
    struct Case {
        size_t length;
        bool drawn;
    } cases[] = {{256, true}, {257, false}};
    // 257 characters are refused whole, not cut to 256: nothing is drawn and one message appears.
    // Messages and pixels are cleared each round so that neither case sees the other's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Messages().clear();
        Fill(0);
        Write(std::string(c.length, 'W').c_str(), 0, 100);
        EXPECT_EQ(c.drawn, InkCount(0) > 0);
        if (c.drawn) {
            EXPECT_TRUE(Messages().empty());
        } else {
            ASSERT_EQ(1u, Messages().size());
            EXPECT_EQ("word too long in Write", Messages()[0]);
        }
    }
}

TEST_F(FontTest, FontFileNames) {
    struct Case {
        int bold, italic;
        const char* name;
    } cases[] = {
        {0, 0, "verdana.TTF"}, {1, 0, "verdanaB.TTF"}, {0, 1, "verdanaI.TTF"}, {1, 1, "verdanaZ.TTF"}};
    for (const Case& c : cases) {
        char name[256];
        ASSERT_EQ(1, GetFontFilename(name, "verdana", c.bold, c.italic));
        EXPECT_STREQ(c.name, name);
    }
    char name[256];
    // A name that does not fit is refused with a message instead of being cut, since a cut name
    // could be that of another file.
    EXPECT_EQ(0, GetFontFilename(name, std::string(300, 'a').c_str(), 0, 0));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ("font name too long in GetFontFilename", Messages()[0]);
}

TEST_F(FontTest, BoldItalicLoadsTheZFileFromDataFirstThenTheNameAlone) {
    // A different face under the same name beside the issue tells the two places apart.
    texttest::fs::copy_file(vtest::DejaVuFace("DejaVuSansMono.ttf"), dir_ / "verdanaz.ttf");
    // Both places now have a verdanaz.ttf, and the one in data must win. The width of "iiii" tells
    // which was loaded.
    ASSERT_EQ(1, SelectFont("verdana", 1, 1, 0));
    int fromData = TextWidth("iiii");
    // Without the restart the face already loaded under this name would answer the second
    // SelectFont, and the removed file would not be missed.
    DoneTextEngine();
    ASSERT_EQ(1, InitTextEngine());
    texttest::fs::remove(dir_ / "data" / "verdanaz.ttf");
    ASSERT_EQ(1, SelectFont("verdana", 1, 1, 0));
    int alone = TextWidth("iiii");
    EXPECT_LT(fromData, alone);  // the monospaced i is wider
    EXPECT_TRUE(Messages().empty());
    // One face and not two: the restart dropped the one from data.
    EXPECT_EQ(1, GetGlyphCacheStats().fontsLoaded);
}

TEST_F(FontTest, FontFileFoundLooksInDataAndSystemFonts) {
    EXPECT_EQ(1, FontFileFound("cour.ttf"));
    EXPECT_EQ(1, FontFileFound("COUR.TTF"));
    // With the copy in data gone, only the system's fonts can still supply the name.
    texttest::fs::remove(dir_ / "data" / "verdanai.ttf");
    EXPECT_EQ(1, FontFileFound("verdanai.ttf"));  // the system has a face for it
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(0, FontFileFound(std::string(1100, 'a').c_str()));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ("font name too long!", Messages()[0]);
}

TEST_F(FontTest, WhiteTextSaturatesAdditively) {
    // White text adds to what is there. 0xC0 + 0xFF would wrap to 0xBF in eight bits, so a blue
    // value below 0xC0 would mean a sum that was not held at 0xFF, and a bit in the top byte a
    // carry out of red.
    Fill(0xC0C0C0);
    ASSERT_EQ(1, SelectFont("verdana", 1, 0, 0));
    SetTextSize(40);
    Write("I", 100, 200);
    bool white = false;
    for (uint32_t p : pixels_) {
        white |= p == 0xFFFFFF;
        ASSERT_EQ(0u, p & 0xFF000000u);
        ASSERT_GE(p & 0xFF, 0xC0u);
    }
    EXPECT_TRUE(white);
}

TEST_F(FontTest, RedTextAtFullCoverageGives254) {
    // Coloured text is mixed with the background and not added to it. Where the glyph covers a
    // pixel fully nothing of the background remains, so black, white and blue must all give
    // 0xFE0000, and full 0xFF red must not occur.
    for (uint32_t background : {0x000000u, 0xFFFFFFu, 0x0080FFu}) {
        SCOPED_TRACE(background);
        Fill(background);
        ASSERT_EQ(1, SelectFont("verdana", 1, 0, 0));
        SetTextColor(255, 0, 0);
        SetTextSize(40);
        Write("I", 100, 200);
        int full = 0;
        for (uint32_t p : pixels_) full += p == 0xFE0000;
        EXPECT_GT(full, 20);
        for (uint32_t p : pixels_) ASSERT_NE(0xFF0000u, p);
    }
}

TEST_F(FontTest, SpacesAreNeverUnderlined) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 1));
    SetTextColor(0, 255, 0);
    Write(" ", 100, 100);
    // A space alone leaves no ink, not even its underline.
    EXPECT_EQ(0, InkCount(0));
    int a = TextWidth("a"), space = TextWidth(" ");
    Write("a a", 100, 100);
    // The line lies two rows below the baseline, 100 + 2, and spans the full advance of each
    // letter. It has a gap exactly as wide as the space and ends at the last letter's advance.
    for (int x = 100; x < 100 + a; x++) EXPECT_EQ(0x00FF00u, At(x, 102)) << x;
    for (int x = 100 + a; x < 100 + a + space; x++) EXPECT_EQ(0u, At(x, 102)) << x;
    for (int x = 100 + a + space; x < 100 + 2 * a + space; x++) EXPECT_EQ(0x00FF00u, At(x, 102)) << x;
    EXPECT_EQ(0u, At(100 + 2 * a + space, 102));
}

TEST_F(FontTest, UnderlineIsClippedToTheTarget) {
    // Starting at -5 with a width of 10 leaves columns 0 to 4, in row 10 + 2 = 12.
    DrawUnderline(pixels_.data(), 640, 480, -5, 10, 10, 0x112233);
    for (int x = 0; x < 5; x++) EXPECT_EQ(0x112233u, At(x, 12));
    EXPECT_EQ(0u, At(5, 12));
    DrawUnderline(pixels_.data(), 640, 480, 630, 10, 50, 0x112233);
    EXPECT_EQ(0x112233u, At(639, 12));
    // Rows 478 + 2 = 480 and -3 + 2 = -1 are just outside the target, so neither line may draw.
    // The total of 15 is 5 pixels from the first line and 10 from the second, columns 630 to 639.
    DrawUnderline(pixels_.data(), 640, 480, 10, 478, 10, 0x112233);
    DrawUnderline(pixels_.data(), 640, 480, 10, -3, 10, 0x112233);
    EXPECT_EQ(15, InkCount(0));
}

TEST_F(FontTest, ColouredGlyphPastTheTargetIsSkippedWholeWhileWhiteIsClipped) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    SetTextSize(20);
    SetTextColor(200, 0, 0);
    // The baseline is below the last row, 479, while the top of the letter is still inside. A
    // coloured glyph that does not fit is left out altogether; a white one shows the part that
    // fits.
    Write("H", 100, 485);
    EXPECT_EQ(0, InkCount(0));
    SetTextColor(255, 255, 255);
    Write("H", 100, 485);
    EXPECT_GT(InkCount(0), 0);
}

TEST_F(FontTest, WidthIsTheSumOfAdvancesAndInkStartsAtThePen) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    EXPECT_EQ(0, TextWidth(""));
    // Widths add up without kerning, so a line can be measured in pieces.
    EXPECT_EQ(TextWidth("a") + TextWidth("b"), TextWidth("ab"));
    EXPECT_GT(TextWidth("WWW"), TextWidth("iii"));
    Write("H", 100, 100);
    int first = FirstInkColumn(0);
    // The first ink may lie a little right of the pen because of the glyph's side bearing, but not
    // left of it.
    EXPECT_GE(first, 100);
    EXPECT_LE(first, 100 + TextWidth("H") / 3);
}

TEST_F(FontTest, The257thGlyphEvictsAndTextStillDrawsTheSame) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    Write("Hello", 10, 50);
    std::vector<uint32_t> reference = pixels_;
    // A restart empties the cache, so that the counts below begin at zero and the letters of
    // "Hello" are not in it yet.
    DoneTextEngine();
    ASSERT_EQ(1, InitTextEngine());
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));

    std::string all;
    // Codes 32 to 255 are 224 glyphs; the first 32 of them at another size bring the cache to
    // exactly 256, still without an eviction.
    for (int c = 32; c < 256; c++) all += static_cast<char>(c);
    TextWidth(all.c_str());  // 224 glyphs at size 10
    SetTextSize(11);
    TextWidth(all.substr(0, 32).c_str());  // 32 more
    GlyphCacheStats full = GetGlyphCacheStats();
    EXPECT_EQ(256, full.rendered);
    EXPECT_EQ(256, full.slotsInUse);
    EXPECT_EQ(0, full.evicted);
    // "@" is code 64, the first one after the 32 measured at size 11, so it is a new glyph and one
    // slot has to be given up for it.
    TextWidth("@");
    GlyphCacheStats after = GetGlyphCacheStats();
    EXPECT_EQ(1, after.evicted);
    EXPECT_EQ(256, after.slotsInUse);

    SetTextSize(10);
    Fill(0);
    Write("Hello", 10, 50);
    // Whichever glyph was evicted, drawing must render it again where needed and give the same
    // pixels as before.
    EXPECT_EQ(reference, pixels_);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FontTest, AnEleventhSizeOfOneCharacterReplacesAnIndexEntry) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    // Sizes 10 to 20 are eleven glyphs of one character, but a character keeps at most ten, so the
    // last takes the place of an earlier one.
    for (int size = 10; size < 21; size++) {
        SetTextSize(size);
        TextWidth("a");
    }
    EXPECT_EQ(11, GetGlyphCacheStats().rendered);
    EXPECT_EQ(10, GetGlyphCacheStats().slotsInUse);
    // The second round has to render at least one size again. The slots stay at 10: a replaced
    // entry gives its slot back instead of leaking it.
    for (int size = 10; size < 21; size++) {
        SetTextSize(size);
        TextWidth("a");
    }
    EXPECT_GT(GetGlyphCacheStats().rendered, 11);
    EXPECT_EQ(10, GetGlyphCacheStats().slotsInUse);
}

TEST_F(FontTest, AnEleventhFontFileIsRefused) {
    for (int i = 0; i < 11; i++) {
        texttest::fs::copy_file(vtest::DejaVuFace("DejaVuSans.ttf"),
                                dir_ / ("f" + std::to_string(i) + ".ttf"));
    }
    int handle = -1;
    // Handles are given in loading order from 0, and ten files are the limit.
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(1, LoadFontFile(("f" + std::to_string(i) + ".ttf").c_str(), &handle));
        EXPECT_EQ(i, handle);
    }
    EXPECT_EQ(0, LoadFontFile("f10.ttf", &handle));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ("Too many fonts loaded!", Messages()[0]);
    // A name is first looked up among the loaded files, without regard to case, so a full table
    // still answers for f3.ttf with its old handle.
    ASSERT_EQ(1, LoadFontFile("F3.TTF", &handle));  // already loaded: no new entry needed
    EXPECT_EQ(3, handle);
}

TEST_F(FontTest, FailedSelectFontNamesFamilyStyleAndFile) {
    EXPECT_EQ(0, SelectFont(std::string(300, 'q').c_str(), 1, 0, 0));
    ASSERT_EQ(2u, Messages().size());
    // The first message comes from making the file name, the second from SelectFont itself. The
    // file is shown as empty because no name was made.
    EXPECT_EQ("font name too long in GetFontFilename", Messages()[0]);
    EXPECT_EQ("can't load font '" + std::string(300, 'q') + "' (bold=1, italic=0, file='')!", Messages()[1]);
}

// Reached through a function because the sink is a plain function pointer and cannot carry a list
// of its own. The list lasts for the whole process, so a test clears it before use.
std::vector<std::pair<std::string, int>>& MissingSeen() {
    static std::vector<std::pair<std::string, int>> seen;
    return seen;
}
void RecordMissing(const char* fontFile, int character) {
    MissingSeen().emplace_back(fontFile, character);
}

// Articles written on Windows use 0x80-0x9F for quotes, dashes, the euro sign and
// ellipses; they draw as those characters, not as the box of a missing glyph.
// DejaVu with every character map but the one of keepPlatform/keepEncoding marked as a
// Macintosh Roman one and its glyph names hidden (FreeType would make a Unicode table of
// them). DejaVu has the maps 0/3, 0/4, 1/0, 3/1 and 3/10; -1 keeps none.
std::string WithOnlyUnicodeMap(const char* file, int keepPlatform, int keepEncoding) {
    std::ifstream in(vtest::DejaVuFace(file), std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Font files store numbers high byte first. The casts to unsigned char keep bytes from 0x80 up
    // from turning negative.
    auto u16 = [&](size_t at) {
        return (static_cast<unsigned char>(font[at]) << 8) | static_cast<unsigned char>(font[at + 1]);
    };
    auto u32 = [&](size_t at) {
        return (static_cast<size_t>(u16(at)) << 16) | static_cast<size_t>(u16(at + 2));
    };
    // The table count is at offset 4 and the records of 16 bytes start at 12: the tag comes first
    // and the table's offset at byte 8.
    const int tables = u16(4);
    int kept = 0;
    for (int t = 0; t < tables; t++) {
        const size_t record = 12 + 16 * static_cast<size_t>(t);
        // Changing one letter of the tag hides the table without moving any byte of the font.
        if (font.compare(record, 4, "post") == 0) font[record] = 'x';
        if (font.compare(record, 4, "cmap") != 0) continue;
        // The cmap table has its number of maps at byte 2, then entries of 8 bytes from byte 4:
        // platform, encoding and the offset of the map.
        const size_t cmap = u32(record + 8);
        const int maps = u16(cmap + 2);
        for (int m = 0; m < maps; m++) {
            const size_t entry = cmap + 4 + 8 * static_cast<size_t>(m);
            if (u16(entry) == keepPlatform && u16(entry + 2) == keepEncoding) {
                kept++;
                continue;
            }
            // Only the two identifiers are overwritten; the offset stays, so the entry still
            // points to a valid map that now claims to be Macintosh Roman.
            font[entry] = 0;
            font[entry + 1] = 1;  // Macintosh
            font[entry + 2] = 0;
            font[entry + 3] = 0;  // Roman
        }
    }
    // With -1 no entry can match, since the values read are never negative. Otherwise exactly one
    // must have matched, or the test would run on a font without the wanted map.
    EXPECT_EQ(keepPlatform < 0 ? 0 : 1, kept) << "DejaVu's maps changed";
    return font;
}

std::string WithoutUnicodeTable(const char* file) {
    return WithOnlyUnicodeMap(file, -1, -1);
}

TEST_F(FontTest, EveryKindOfUnicodeMapIsTaken) {
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    // The width from the untouched font is the measure for all four cases. The accented letters
    // make it depend on characters outside ASCII.
    const int width = TextWidth("Caf\xE9 na\xEFve");
    struct Case {
        int platform, encoding;
    } cases[] = {{3, 1}, {3, 10}, {0, 3}, {0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.platform) + "/" + std::to_string(c.encoding));
        // The engine is shut down before the file is rewritten, so that the next SelectFont reads
        // the new bytes and not the face it already has.
        DoneTextEngine();
        ASSERT_EQ(1, InitTextEngine());
        texttest::WriteFile(dir_ / "data" / "verdana.ttf",
                            WithOnlyUnicodeMap("DejaVuSans.ttf", c.platform, c.encoding));
        Fill(0);
        ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
        EXPECT_EQ(width, TextWidth("Caf\xE9 na\xEFve"));
        Write("Caf\xE9", 10, 50);
        EXPECT_GT(InkCount(0), 0);
        // Messages()[0] is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(Messages().empty()) << Messages()[0];
    }
}

// Faces with bitmaps of fixed sizes and no outlines, as X11 and terminal fonts ship.
TEST_F(FontTest, ABitmapOnlyFontIsNamedAndSaidToHaveNoOutlines) {
    texttest::WriteFile(dir_ / "data" / "verdana.ttf", texttest::ReadFile(VORK_BITMAP_FONT));
    EXPECT_EQ(0, SelectFont("verdana", 0, 0, 0));
    ASSERT_FALSE(Messages().empty());
    // The path is the one found on disk, in the letters and separators of the system.
    const std::string& message = Messages()[0];
    // The message names the file as asked for, the face's own name and the path it was found at.
    // The path lies between the two fixed parts and varies by system, so it is cut out and
    // compared in lower case.
    const std::string start = "font 'verdana.TTF' ('Vork Bitmap Sample' from '";
    const std::string end =
        "') has no outlines, only bitmaps of fixed sizes: the reader needs a scalable TrueType "
        "or OpenType face";
    ASSERT_EQ(message.rfind(start, 0), 0u) << message;
    // Fatal, because the lengths subtracted below would wrap around on a shorter message.
    ASSERT_GT(message.size(), start.size() + end.size()) << message;
    EXPECT_EQ(message.substr(message.size() - end.size()), end) << message;
    std::string path = message.substr(start.size(), message.size() - start.size() - end.size());
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(path == "data/verdana.ttf" || path == "data\\verdana.ttf") << path;
    // The other faces are untouched.
    Messages().clear();
    EXPECT_EQ(1, SelectFont("verdana", 1, 0, 0));
    EXPECT_GT(TextWidth("bold"), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FontTest, AFontWithoutAUnicodeTableIsReportedOnce) {
    texttest::WriteFile(dir_ / "data" / "verdana.ttf", WithoutUnicodeTable("DejaVuSans.ttf"));
    // Selecting succeeds; the missing table is noticed when text is measured, and the later Write
    // must not report it a second time.
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    TextWidth("fifteen letters");
    Write("and more words", 10, 20);
    ASSERT_EQ(1u, texttest::Messages().size());
    EXPECT_EQ("Font doesn't contain unicode table (font 'verdana.TTF')", texttest::Messages()[0]);
    // Other fonts still report their own.
    texttest::WriteFile(dir_ / "data" / "verdanab.ttf", WithoutUnicodeTable("DejaVuSans-Bold.ttf"));
    ASSERT_EQ(1, SelectFont("verdana", 1, 0, 0));
    TextWidth("bold");
    EXPECT_EQ(2u, texttest::Messages().size());
}

TEST_F(FontTest, BytesOfWindows1252DrawTheirCharacters) {
    MissingSeen().clear();
    SetMissingGlyphSink(RecordMissing);
    ASSERT_EQ(1, SelectFont("verdana", 0, 0, 0));
    SetTextSize(20);
    // Draws a single byte on a cleared buffer and returns a copy of all pixels, so that two
    // characters can be compared as pictures.
    auto drawn = [&](unsigned char byte) {
        Fill(0);
        char text[2] = {static_cast<char>(byte), 0};
        Write(text, 100, 100);
        return pixels_;
    };
    // 0x81 is one of the five bytes Windows-1252 leaves undefined: a box in every font.
    const std::vector<uint32_t> box = drawn(0x81);
    // The sink gets the font file and the byte as it was written, once for this one glyph.
    ASSERT_EQ(1u, MissingSeen().size());
    EXPECT_EQ("verdana.TTF", MissingSeen()[0].first);
    EXPECT_EQ(0x81, MissingSeen()[0].second);
    // None of these is among the undefined bytes, so each must leave ink and differ from the box.
    for (unsigned char byte : {0x80, 0x85, 0x8A, 0x91, 0x92, 0x93, 0x94, 0x96, 0x97, 0x99, 0x9F}) {
        std::vector<uint32_t> pixels = drawn(byte);
        EXPECT_NE(box, pixels) << std::hex << int(byte);
        EXPECT_GT(InkCount(0), 0) << std::hex << int(byte);
    }
    // Latin-1 letters are unchanged.
    drawn(0xE9);
    // Still the one entry of 0x81: neither the eleven bytes above nor 0xE9 were reported as
    // missing.
    EXPECT_EQ(1u, MissingSeen().size());
    // The sink is not tied to this test, so it is taken out again before another one draws.
    SetMissingGlyphSink(nullptr);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
