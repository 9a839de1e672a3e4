// vorktool check on what the reader would show wrong: each mistake in a small issue made here.
#include <gtest/gtest.h>

#include <string>

#include "check_tool_fixture.h"
#include "text_fixture.h"

namespace {

using CheckLintTest = CheckToolTest;

// The stray line is the fifth, so the comment lines must still count towards the line number. A
// comment taken for a setting would be reported with its first word in quotes, which is what the
// search for '# rules out.
TEST_F(CheckLintTest, CommentLinesOfVorkCfgAreNoWarningButStrayLinesAre) {
    texttest::WriteFile(dir_ / "vork.cfg",
                        "# the table of contents\ntopic news News\n#: one article\nnews a.aua First\n"
                        "stray line here\n");
    texttest::WriteFile(dir_ / "a.aua", "words");
    Check();
    EXPECT_EQ(out_.find("'#"), std::string::npos) << out_;
    EXPECT_NE(out_.find("vork.cfg:5: warning: line of 'stray', which is neither a setting nor a topic"),
              std::string::npos)
        << out_;
}

}  // namespace

namespace {

// Each mistake in an article of its own, and what check says about it (file:line:column).
TEST_F(CheckLintTest, ArticleMistakesTheReaderShowsWrong) {
    // Sizes chosen against the page's 600 x 405: the first picture is too wide at any place, the
    // second fits unless its coordinates push it out.
    texttest::WriteBMP(dir_ / "big.bmp", 700, 40, [](int, int) { return 0x808080u; });
    texttest::WriteBMP(dir_ / "pic.bmp", 100, 60, [](int, int) { return 0x808080u; });
    // Lines and columns in the expected text count from 1. In the first case the tag starts after
    // "Before ", at column 8, and runs to the > of <br>, so the quoted tag contains the words
    // between. For the picture at y 330, 60 rows end at 390 and the report counts 25 more, which
    // gives 415; at 300 the same sum is 385 and nothing is said. The long word is used again by
    // its index 11 after the loop, so a case added before it moves that index.
    const struct {
        const char* article;
        const char* said;  // null: nothing of these lints
    } cases[] = {
        {"Before <size 14 text after it<br>more",
         "a.aua:1:8: warning: the tag '<size 14 text after it' is not closed"},
        {"<b>Bold from here on", "a.aua:1:1: warning: <b> is never closed: the rest of the article is bold"},
        {"x <link https://example.org/>site",
         "a.aua:1:3: warning: <link> is never closed: the rest of the article is a link"},
        {"<bold on>x<bold off> <i>y</i> <ul>z</ul> <link mailto:a@b.org>m</link>", nullptr},
        {"See <link fonts.aua>the fonts</link>",
         "a.aua:1:5: warning: the link target 'fonts.aua' is not an address"},
        {"<imagexy pic.bmp 700 500>",
         "a.aua:1:1: warning: <imagexy pic.bmp 700 500>: the picture of 100 x 60 at 700,500 does not lie on "
         "the page"},
        {"a<br><imagexy pic.bmp -10 5>",
         "a.aua:1:6: warning: <imagexy pic.bmp -10 5>: the picture of 100 x 60 at -10,5 does not lie"},
        {"<imagexy pic.bmp 10 330>",
         "a.aua:1:1: warning: <imagexy pic.bmp 10 330>: the picture of 100 x 60 reaches down to y 415"},
        {"<imagexy pic.bmp 10 300>", nullptr},
        {"<image big.bmp>",
         "a.aua:1:1: warning: <image big.bmp>: the picture is 700 x 40, with its margins more than the "
         "page's 600 x 405"},
        {"<size 420>Huge", "a.aua:1:1: warning: <size 420>: no line of that size fits the page"},
        {"short words\nthen "
         "AVeryLongWordWithoutAnySpaceThatRunsOnAndOnAndOnAndOnAndOnAndOnAndOnAndOnAndOnAndOnAndOnAndOnAndOn "
         "tail",
         "a.aua:2:6: warning: 'AVeryLongWordWithoutAnySpaceThatRunsO...' is "},
        {"<rem a comment\nover two lines>words", nullptr},
        // A layout error points at the tag of the file it quotes, not at the page.
        {"one\ntwo <image nowhere.jpg>", "a.aua:2:5: error: Image: file 'nowhere.jpg' not found!"},
        {"<char <> and <char >>", nullptr},
    };
    for (const auto& c : cases) {
        // The folder is shared by the cases, so both files are written anew each time.
        texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
        texttest::WriteFile(dir_ / "a.aua", c.article);
        Check();
        if (c.said) {
            EXPECT_NE(out_.find(c.said), std::string::npos) << c.article << "\n" << out_;
        } else {
            // The report may hold other lines, such as the missing data file, so a clean article
            // is tested by the absence of these phrases rather than by an empty report. A new lint
            // needs its phrase here for the null cases to cover it.
            for (const char* lint : {"not closed", "never closed", "not an address", "does not lie",
                                     "reaches down", "margins more", "no line of that size", "pixels wide"})
                EXPECT_EQ(out_.find(lint), std::string::npos) << c.article << "\n" << out_;
        }
    }
    // The long word is the reason the page ends: said once, not also as a plain overflow.
    texttest::WriteFile(dir_ / "a.aua", cases[11].article);
    // The broken page must be explained by the word that ends it, and the general message about
    // lost last lines must stay away.
    Check();
    EXPECT_NE(out_.find("ends before it and the rest of the page is not shown"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("its last lines are not shown"), std::string::npos) << out_;
}

TEST_F(CheckLintTest, ConfigurationMistakesTheReaderShowsWrong) {
    texttest::WriteFile(dir_ / "a.aua", "words");
    texttest::WriteFile(dir_ / "page.wav", "not needed to find it");
    // Topics are compared without regard to case. The playlist stops at the first gap, so a file
    // and title for track 3 do not help when track 2 has neither. The sound case has to stay last:
    // the checks after the loop run on the vork.cfg it leaves behind.
    const struct {
        const char* cfg;
        const char* said;
    } cases[] = {
        {"topic news News\ntopic NEWS Again\nnews a.aua First\n",
         "vork.cfg:2: warning: topic 'NEWS' is listed again (first on line 1): the menu shows it twice"},
        {"topic news News\nnews a.aua First\n!music file1 a.mod\n!music title1 A\n!music file3 c.mod\n!music "
         "title3 C\n",
         "vork.cfg: warning: track 3 never plays: the playlist ends after track 1, as track 2 has no file "
         "and title"},
        {"topic news News\nnews a.aua First\n!sound page sfx/page.wav\n",
         "vork.cfg:3: warning: 'sfx/page.wav' is not there; the reader takes 'page.wav' instead"},
    };
    for (const auto& c : cases) {
        texttest::WriteFile(dir_ / "vork.cfg", c.cfg);
        Check();
        EXPECT_NE(out_.find(c.said), std::string::npos) << c.cfg << "\n" << out_;
    }
    // The four sprites of the hidden mode are one matter: one warning that names the missing.
    texttest::WriteBMP(dir_ / "bobble2.bmp", 8, 8, [](int, int) { return 0xFF00FFu; });
    // Just bobble2.bmp exists now, so the warning must list the other three and leave this one
    // out.
    Check();
    const std::string sprites =
        "hidden mode: warning: sprites not found (bubbletier1.bmp, bubbletier2.bmp, bobble1.bmp)";
    EXPECT_NE(out_.find(sprites), std::string::npos) << out_;
    // The missing sprites must not be reported one by one as ordinary pictures as well.
    EXPECT_EQ(out_.find("picture 'bubbletier"), std::string::npos) << out_;
    // With the folder there, the name chooses the file: nothing to say.
    texttest::WriteFile(dir_ / "sfx" / "page.wav", "x");
    // The configuration still asks for sfx/page.wav, and that exact path now exists, so the
    // fallback to the bare name is not used.
    Check();
    EXPECT_EQ(out_.find("is not there; the reader takes"), std::string::npos) << out_;
}

TEST_F(CheckLintTest, AMissingGlyphIsNamedByItsPlaceAndAnInvisibleByteByItsNumber) {
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
    // The byte follows "see " on the second line, hence 2:5. It has no printable form, so the
    // report gives its number in place of the character.
    texttest::WriteFile(dir_ / "a.aua", "first line\nsee \x9D here");
    Check();
    EXPECT_NE(
        out_.find("a.aua:2:5: warning: font 'verdana.TTF' has no glyph for (byte 0x9D, U+009D): it shows "
                  "as a box"),
        std::string::npos)
        << out_;
}

}  // namespace
