/*
 * Feeds short article texts to the parser and compares the pages, blocks, atoms and messages that
 * come back. The tests hand their bytes to ParseAUA directly, except the last, which writes a file
 * and goes through LoadAUA. Results land in one article per test, reached by page, block and atom
 * index, and several tests assert the counts before they index. A return of 1 means the text was
 * read and 0 that it was refused; the reason for a refusal is looked up in Messages().
 */
#include "text/aua.h"

#include <gtest/gtest.h>

#include <string>

#include "text_fixture.h"

namespace {

using texttest::Messages;
using texttest::TextTest;

class AuaTest : public TextTest {
  protected:
    // The length goes along with the bytes, so a zero byte inside the text does not end it. A
    // plain literal is cut at its first zero when it becomes a std::string, so such input has to
    // be built with an explicit length.
    int Parse(const std::string& text) {
        return ParseAUA("test.aua", reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()), &article_);
    }
    // The page comes last and defaults to the first one: Atom(0, 0, 1) is the first atom of the
    // first block on page 1.
    AuaPage& Page(int i = 0) { return article_.pages[static_cast<size_t>(i)]; }
    AuaBlock& Block(int i, int page = 0) { return *Page(page).blocks[static_cast<size_t>(i)]; }
    AuaAtom& Atom(int block, int atom, int page = 0) {
        return *Block(block, page).atoms[static_cast<size_t>(atom)];
    }
    // Reused by each Parse of a test, so tests that parse in a loop also rely on a new parse
    // replacing the earlier result.
    AuaArticle article_;
};

// Editors save UTF-8 with a mark; the article keeps the Windows-1252 bytes the reader draws.
TEST_F(AuaTest, AnArticleInUtf8WithItsMarkIsReadAsTheCharactersItShows) {
    // The literal is split after the mark because "caf" consists of hex digits, which would
    // otherwise run on into the \xBF escape.
    ASSERT_EQ(1, Parse("\xEF\xBB\xBF"
                       "caf\xC3\xA9 na\xC3\xAFve"));
    ASSERT_EQ(2u, Page().blocks.size());
    EXPECT_STREQ("caf\xE9", Atom(0, 0).text);
    EXPECT_STREQ("na\xEFve", Atom(1, 0).text);
    // The stored source is the converted text: the mark is gone and each two-byte letter is one
    // byte, which leaves 10 bytes.
    EXPECT_EQ("caf\xE9 na\xEFve", std::string(article_.source.begin(), article_.source.end()));
    EXPECT_EQ(static_cast<int>(article_.source.size()), article_.size);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AuaTest, AnArticleInUtf16IsRefusedSayingSo) {
    // Two bytes of mark and five letters of two bytes each make the 12.
    EXPECT_EQ(0, Parse(std::string("\xFF\xFE<\0f\0o\0n\0t\0", 12)));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(
        "file 'test.aua' is saved as UTF-16, which the reader does not read: save it as UTF-8 or as ANSI "
        "(Windows-1252)",
        Messages()[0]);
}

TEST_F(AuaTest, BlanksSplitBlocksAndTagsDoNot) {
    ASSERT_EQ(1, Parse("one two <b>bold</b>plain"));
    ASSERT_EQ(3u, Page().blocks.size());
    EXPECT_EQ(AUA_TEXT, Block(0).type);
    EXPECT_STREQ("one", Atom(0, 0).text);
    EXPECT_STREQ("two", Atom(1, 0).text);
    ASSERT_EQ(2u, Block(2).atoms.size());
    EXPECT_STREQ("bold", Atom(2, 0).text);
    EXPECT_EQ(1, Atom(2, 0).style.bold);
    EXPECT_STREQ("plain", Atom(2, 1).text);
    EXPECT_EQ(0, Atom(2, 1).style.bold);
}

// Four blocks: a, the link space, b and c. The blank after </link> is an ordinary one and makes no
// block of its own.
TEST_F(AuaTest, BlanksInsideALinkBecomeLinkSpaces) {
    ASSERT_EQ(1, Parse("<link http://x.org/>a b</link> c"));
    ASSERT_EQ(4u, Page().blocks.size());
    EXPECT_EQ(AUA_TEXT, Block(0).type);
    EXPECT_EQ(AUA_LINKSPACE, Block(1).type);
    ASSERT_TRUE(Block(1).link);
    EXPECT_STREQ("http://x.org/", Block(1).link->target);
    // Parsing places nothing on the page, so the link's box still holds -1.
    EXPECT_EQ(-1, Block(1).link->x1);
    ASSERT_TRUE(Atom(0, 0).link);
    ASSERT_TRUE(Atom(2, 0).link);
    EXPECT_NE(Atom(0, 0).link.get(), Atom(2, 0).link.get());  // each part keeps its own box
    EXPECT_STREQ("c", Atom(3, 0).text);
    EXPECT_FALSE(Atom(3, 0).link);
}

// The blanks give four blocks, a, b, c and d with e. The last two share a block because only tags
// stand between them.
TEST_F(AuaTest, StyleTagsChangeOnlyWhatFollows) {
    ASSERT_EQ(1, Parse("a <i>b <size 20><font cour><ul>c</ul></i> <bold on>d<bold off><italic ON>e"));
    EXPECT_EQ(0, Atom(0, 0).style.italic);
    EXPECT_EQ(1, Atom(1, 0).style.italic);
    EXPECT_EQ(10, Atom(1, 0).style.size);
    const TextStyle& c = Atom(2, 0).style;
    EXPECT_EQ(20, c.size);
    EXPECT_STREQ("cour", c.name);
    EXPECT_EQ(1, c.underline);
    EXPECT_EQ(1, Atom(3, 0).style.bold);
    EXPECT_EQ(0, Atom(3, 1).style.bold);
    EXPECT_EQ(1, Atom(3, 1).style.italic);
    EXPECT_EQ(0, Atom(3, 1).style.underline);
}

// One word of six hex digits and three separate numbers, decimal or with 0x, must all end as 255,
// 128, 0.
TEST_F(AuaTest, BothColourFormsGiveTheSameColour) {
    for (const char* text : {"<color FF8000>x", "<color 255 128 0>x", "<COLOR 0xff 0x80 0>x"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(1, Parse(text));
        const TextStyle& s = Atom(0, 0).style;
        EXPECT_EQ(255, s.red);
        EXPECT_EQ(128, s.green);
        EXPECT_EQ(0, s.blue);
    }
}

// A char tag without an argument, or with more than one character, gives a space. That space is an
// atom inside the block and does not split it as a typed blank would. In "<char >>" the first > is
// the argument and the second closes the tag.
TEST_F(AuaTest, CharTags) {
    struct Case {
        const char* text;
        const char* atoms[3];
    } cases[] = {
        {"a<char>b", {"a", " ", "b"}},
        {"a<char <>b", {"a", "<", "b"}},
        {"a<char >>b", {"a", ">", "b"}},
        {"a<char xy>b", {"a", " ", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(1, Parse(c.text));
        ASSERT_EQ(1u, Page().blocks.size());
        ASSERT_EQ(3u, Block(0).atoms.size());
        for (int i = 0; i < 3; i++) EXPECT_STREQ(c.atoms[i], Atom(0, i).text);
    }
}

// The centring set on page 0 is still in force when page 1 starts, so it is stored there as the
// start alignment. The closing newpage tag opens a third page that stays empty.
TEST_F(AuaTest, PagesAndCapitalTagNames) {
    ASSERT_EQ(1, Parse("a<center><NEWPAGE>b<NewPage>"));
    EXPECT_EQ(3, article_.pageCount);
    EXPECT_EQ(0, Page(0).startAlignment);
    EXPECT_EQ(2, Page(1).startAlignment);
    EXPECT_STREQ("b", Atom(0, 0, 1).text);
    EXPECT_TRUE(Page(2).blocks.empty());
}

TEST_F(AuaTest, EmptyFileIsOnePageWithoutBlocks) {
    ASSERT_EQ(1, Parse(""));
    EXPECT_EQ(1, article_.pageCount);
    EXPECT_TRUE(Page().blocks.empty());
    EXPECT_EQ(640, article_.right);
    EXPECT_EQ(480, article_.bottom);
}

// Tab stops wait until the next text block takes them: 100 and 50 go to "a", so "b" gets none, and
// the 30 is lost at the br before "c".
TEST_F(AuaTest, FormatBlocksAndTabStops) {
    ASSERT_EQ(1, Parse("<size 14><br><tab 100><tab 50>a b<tab 30><br>c<ctab 2>d"));
    ASSERT_EQ(10u, Page().blocks.size());
    EXPECT_EQ(AUA_BR, Block(0).kind);
    EXPECT_EQ(19, Block(0).value);
    EXPECT_EQ(AUA_TAB, Block(1).kind);
    EXPECT_EQ(100, Block(1).value);
    EXPECT_EQ(100, Block(3).tabs[0]);
    EXPECT_EQ(50, Block(3).tabs[1]);
    EXPECT_EQ(0, Block(3).tabs[2]);
    EXPECT_EQ(0, Block(4).tabs[0]);  // taken by the block before
    EXPECT_EQ(AUA_BR, Block(6).kind);
    EXPECT_EQ(0, Block(7).tabs[0]);  // the br dropped the pending stop
    EXPECT_EQ(AUA_CTAB, Block(8).kind);
    // TextWidth takes no style, so the style of "c" has to be applied first for X to be measured
    // as the ctab measured it.
    ApplyTextStyle(Atom(7, 0).style);
    int x = TextWidth("X");
    // Keeps a width of zero from satisfying the comparison below.
    EXPECT_GT(x, 5);
    EXPECT_EQ(2 * x, Block(9).tabs[0]);
}

// Images in the flow are atoms of a block, while those with coordinates go to a list of the page
// and make no block, so one block remains.
TEST_F(AuaTest, ImagesInTheFlowAndPositioned) {
    ASSERT_EQ(
        1, Parse("<image a.jpg><imagetrans b.bmp> <imagexy c.jpg 10 20><link t><imagexytrans d.bmp 0x10 7>"));
    ASSERT_EQ(1u, Page().blocks.size());
    EXPECT_EQ(AUA_IMAGE, Atom(0, 0).type);
    EXPECT_STREQ("a.jpg", Atom(0, 0).file);
    EXPECT_EQ(0, Atom(0, 0).transparent);
    EXPECT_EQ(1, Atom(0, 1).transparent);
    EXPECT_EQ(-1, Atom(0, 0).x);
    ASSERT_EQ(2u, Page().positioned.size());
    EXPECT_EQ(10, Page().positioned[0]->x);
    EXPECT_EQ(20, Page().positioned[0]->y);
    EXPECT_FALSE(Page().positioned[0]->link);
    EXPECT_EQ(16, Page().positioned[1]->x);
    EXPECT_EQ(1, Page().positioned[1]->transparent);
    ASSERT_TRUE(Page().positioned[1]->link);
}

TEST_F(AuaTest, OverlongWordsAndArgumentsAreCutAndMissingNumbersAreZero) {
    std::string word(300, 'w');
    std::string target(80, 't');
    // The link is not closed, so the later blanks are link spaces with blocks of their own. That
    // puts y at block 3 and z at block 5.
    ASSERT_EQ(1, Parse(word + " <link " + target + ">x <size>y <size abc>z"));
    EXPECT_EQ(std::string(255, 'w'), Atom(0, 0).text);
    EXPECT_EQ(std::string(63, 't'), Atom(1, 0).link->target);
    EXPECT_EQ(0, Atom(3, 0).style.size);
    EXPECT_EQ(0, Atom(5, 0).style.size);
}

TEST_F(AuaTest, SizesAndPositionsStayWithinBounds) {
    ASSERT_EQ(1, Parse("<size 999999>a <size -7>b <imagexy p.jpg 99999999 -99999999>"));
    EXPECT_EQ(1000, Atom(0, 0).style.size);
    EXPECT_EQ(0, Atom(1, 0).style.size);
    EXPECT_EQ(32767, Page().positioned[0]->x);
    EXPECT_EQ(-32767, Page().positioned[0]->y);
}

TEST_F(AuaTest, MarkupErrorsAreReportedAndStopLoading) {
    std::string many;
    // Fifty tags would make 51 pages, as the text before the first tag is a page too.
    for (int i = 0; i < 50; i++) many += "<newpage>";
    std::string atoms;
    // No blank stands between the letters, so all 101 atoms fall into one block.
    for (int i = 0; i < 101; i++) atoms += "<b>a";
    std::string imagexy;
    for (int i = 0; i < 51; i++) imagexy += "<imagexy a.jpg 0 0>";
    std::string tabs;
    for (int i = 0; i < 20; i++) tabs += "<tab 10>";
    std::string blocks;
    for (int i = 0; i < 2001; i++) blocks += "<br>";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"word <b", "Tag not closed (write <char <> for a less-than sign)"},
        {"<rem " + std::string(124, 'x') + ">",
         "Tag not closed or tag too long (write <char <> for a less-than sign)"},
        {"a <blink on>", "unknown tag 'blink'!"},
        // A "<" meant as text: what follows it is no tag name.
        {"if x <3 then y> 2", "unknown tag '3'! (write <char <> for a less-than sign)"},
        {"a < c -> d", "unknown tag 'c'! (write <char <> for a less-than sign)"},
        {many, "too many pages in article"},
        {atoms, "too many elements in block"},
        {imagexy, "too many imagexy in page!"},
        {tabs, "Too many tabs before textblock!"},
        {blocks, "too many blocks on page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Messages from the case before would otherwise still stand at index 0.
        Messages().clear();
        EXPECT_EQ(0, Parse(c.text));
        ASSERT_EQ(1u, Messages().size());
        EXPECT_EQ(c.message, Messages()[0]);
        // A refused article leaves no pages behind, even when the error comes after valid text.
        EXPECT_EQ(0, article_.pageCount);
    }
    EXPECT_EQ(1, Parse("<rem " + std::string(123, 'x') + ">"));  // 127 bytes is the most a tag holds
}

TEST_F(AuaTest, ErrorOffsetPointsAtTheTag) {
    // The offset counts bytes from 0 with the line feed included: "ab", the line feed, "cd" and
    // the blank are six bytes, so the tag is at 6.
    EXPECT_EQ(0, Parse("ab\ncd <oops>"));
    EXPECT_EQ(6, article_.errorOffset);
    EXPECT_EQ(1, Parse("fine"));
    EXPECT_EQ(-1, article_.errorOffset);
}

TEST_F(AuaTest, LoadsThroughTheFileLayer) {
    // Written in other letter case than it is asked for: the lookup ignores case, and the article
    // keeps the name as asked.
    texttest::WriteFile(dir_ / "Article.AUA", "hello <b>world</b>");
    ASSERT_EQ(1, LoadAUA("article.aua", &article_));
    EXPECT_STREQ("article.aua", article_.name);
    EXPECT_EQ(18, article_.size);
    EXPECT_EQ(2u, Page().blocks.size());
    FreeAUA(&article_);
    EXPECT_EQ(0, article_.pageCount);
    EXPECT_EQ(0, LoadAUA("missing.aua", &article_));
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
