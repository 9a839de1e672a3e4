// vorktool check on the text of an issue made here: what the article's fonts cannot show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "text_fixture.h"

namespace {

class CheckToolTest : public texttest::TextTest {
  protected:
    // vorktool check on the test's folder; its report in out_.
    void Check() {
        std::string command = std::string("\"") + VORKTOOL + "\" check \"" + dir_.string() + "\" > \"" +
                              (dir_ / "out.txt").string() + "\" 2>&1";
        std::system(command.c_str());
        std::ifstream in(dir_ / "out.txt", std::ios::binary);
        out_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string out_;
};

TEST_F(CheckToolTest, WarnsOfCharactersTheArticleFontsLack) {
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
    // Curly quotes and the euro sign (Windows-1252) are in the font; 0x8D is a byte that
    // code page leaves undefined, so no font has a glyph for it.
    texttest::WriteFile(dir_ / "a.aua", "\x93quoted\x94 for 5\x80, then \x8D and <b>\x8D</b> again");
    Check();
    EXPECT_NE(out_.find("a.aua: warning: font 'verdana.TTF' has no glyph for '\xC2\x8D' (byte 0x8D, U+008D): "
                        "it shows as a box"),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("a.aua: warning: font 'verdanaB.TTF' has no glyph for"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("byte 0x93"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("byte 0x80"), std::string::npos) << out_;
    // Said once per font and character, not once per glyph drawn.
    EXPECT_EQ(out_.find("'verdana.TTF' has no glyph"), out_.rfind("'verdana.TTF' has no glyph")) << out_;
}

}  // namespace
