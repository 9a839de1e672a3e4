/*
 * Parses small marked-up articles, draws them into the fixture's 640 x 480 pixel buffer and checks
 * where things landed. Most tests go through Render, which fills article_ and draws one page, and
 * then ask Word for the link box that drawing left in the article. Links thus serve as position
 * probes: a word wrapped in a link with its own target can be found again by that target. The
 * LastRender functions and the boxes describe the latest drawing, so they have to be read before
 * the next one. Reports of the text code are collected in Messages.
 */
#include "text/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "text/aua.h"
#include "text/boxes.h"
#include "text_fixture.h"

namespace {

using texttest::Messages;
using texttest::TextTest;

class LayoutTest : public TextTest {
  protected:
    // The overflow notice is a setting outside the fixture object, and one test leaves it switched
    // on. It is reset here so that later tests in the same process don't get the notice drawn into
    // their pages.
    void TearDown() override {
        SetOverflowNotice(0);
        TextTest::TearDown();
    }
    // Parses and draws one page in the viewer's page area.
    int Render(const std::string& text, int page = 0) {
        // EXPECT is used because ASSERT needs a function returning void. The parser gets the
        // length separately, so the text need not end in a zero byte.
        EXPECT_EQ(1, ParseAUA("t.aua", reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<int>(text.size()), &article_));
        // The page is 600 wide and 405 high. Expected values below come from these edges: the
        // middle is (20 + 620) / 2 = 320, and 405 holds 27 lines of 15.
        article_.left = 20;
        article_.top = 25;
        article_.right = 620;
        article_.bottom = 430;
        return RenderAUA(pixels_.data(), 640, 480, &article_, page);
    }
    // The link box of the first word atom with that target.
    AuaLink Word(const char* target) {
        // Pages are searched in order, including ones that were not drawn, so a target should be
        // unique within an article.
        for (auto& page : article_.pages) {
            for (auto& block : page.blocks) {
                for (auto& atom : block->atoms) {
                    if (atom->link && std::string(atom->link->target) == target) return *atom->link;
                }
            }
        }
        // A missing target fails the test but does not stop it; the caller goes on with an empty
        // link.
        ADD_FAILURE() << "no link " << target;
        return {};
    }
    AuaArticle article_;
};

// The distances fit a step of the text size plus 5 for each break, with 10 as the default size. In
// the third case the break at size 20 gives 25 and the one at size 10 gives 15, together 40. In
// the fourth, 15 and 35 give 50.
TEST_F(LayoutTest, BreakHeights) {
    struct Case {
        const char* text;
        int down;
    } cases[] = {
        {"<link a>a</link><br><link b>b</link>", 15},
        {"<link a>a</link><br><br><link b>b</link>", 30},
        {"<size 20><link a>a</link><br><size 10><br><link b>b</link>", 40},
        {"<link a>a</link><br><size 30><br><size 10><link b>b</link>", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(1, Render(c.text));
        EXPECT_EQ(c.down, Word("b").y1 - Word("a").y1);
    }
}

TEST_F(LayoutTest, AlignmentTagsEndTheLineWithoutMovingDown) {
    ASSERT_EQ(1, Render("<link a>a</link><center><link b>bb</link><right><link c>c</link>"));
    AuaLink a = Word("a"), b = Word("b"), c = Word("c");
    EXPECT_EQ(a.y1, b.y1);
    EXPECT_EQ(a.y1, c.y1);
    EXPECT_EQ(20, a.x1);
    // Half the width is cut to a whole number before it is subtracted, so the test has to round in
    // the same way for odd widths.
    EXPECT_EQ(320 - (b.x2 - b.x1) / 2, b.x1);
    EXPECT_EQ(620, c.x2);
}

TEST_F(LayoutTest, AnAlignmentTagInsideALineIsSeenWhenItDrawsOverTheTextBeforeIt) {
    const std::string longLine = "These words run across most of the width of the page before the tag comes";
    const struct {
        std::string text;
        int overlapped;
    } cases[] = {
        {"<link a>a</link><center><link b>bb</link><right><link c>c</link>", 0},  // side by side
        {longLine + " <center>Middle", 1},
        {longLine + " <right>and some more words on the right", 1},
        {longLine + " <right>end", 0},  // short enough to stand beside it
        {longLine + "<br><center>Middle", 0},
        {"<center>" + longLine + "<left>" + longLine, 1},
        {longLine + " " + longLine, 0},  // wrapping alone never overlaps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(1, Render(c.text));
        // Read straight after Render, since the flag tells only about the last drawing.
        EXPECT_EQ(c.overlapped, LastRenderOverlapped());
        FreeAUA(&article_);
    }
}

TEST_F(LayoutTest, JustifiedFullLinesReachTheRightEdgeAndTheLastLineDoesNot) {
    std::string text = "<aj>";
    for (int i = 0; i < 30; i++) text += "<link w" + std::to_string(i) + ">word</link> ";
    // The closing break ends the last line explicitly; that line must still keep its natural
    // spacing.
    text += "<br>";
    ASSERT_EQ(1, Render(text));
    // Words with the same y1 share a line. The map sorts by y1, so lines come top to bottom, and
    // words are added in reading order, so front is the leftmost and back the rightmost.
    std::map<int, std::vector<AuaLink>> lines;
    for (int i = 0; i < 30; i++) {
        AuaLink w = Word(("w" + std::to_string(i)).c_str());
        lines[w.y1].push_back(w);
    }
    // With a single line the loop below would check nothing, as it leaves out the last one.
    ASSERT_GE(lines.size(), 2u);
    for (auto it = lines.begin(); it != std::prev(lines.end()); ++it) {
        EXPECT_EQ(20, it->second.front().x1);
        EXPECT_EQ(620, it->second.back().x2);
    }
    const std::vector<AuaLink>& last = lines.rbegin()->second;
    ASSERT_GE(last.size(), 2u);
    // TextWidth measures in the current style, so the default style of the article's words is set
    // first.
    ApplyTextStyle(TextStyle{});
    int space = TextWidth(" ");
    for (size_t i = 1; i < last.size(); i++) EXPECT_EQ(space, last[i].x1 - last[i - 1].x2);
    EXPECT_LT(last.back().x2, 600);
}

TEST_F(LayoutTest, TextFlowsAroundAPositionedPicture) {
    texttest::WriteBMP(dir_ / "pic.bmp", 100, 50, [](int, int) { return 0x3366CCu; });
    // Position 0 0 is the page corner (20, 25), so the 100 x 50 picture covers columns 20 to 119
    // and rows 25 to 74. The two pixels checked below are its opposite corners.
    std::string text = "<imagexy pic.bmp 0 0>";
    for (int i = 0; i < 60; i++) text += "<link w" + std::to_string(i) + ">word</link> ";
    ASSERT_EQ(1, Render(text));
    EXPECT_EQ(0x3366CCu, At(20, 25));
    EXPECT_EQ(0x3366CCu, At(119, 74));
    AuaLink first = Word("w0");
    EXPECT_EQ(126, first.x1);  // right of the box with its 5-pixel margin
    bool below = false;
    for (int i = 0; i < 60; i++) {
        AuaLink w = Word(("w" + std::to_string(i)).c_str());
        // y1 - 3 is the top of the line. The picture's box ends at 25 + 50 + 5 = 80, while line
        // tops are 25, 40, 55, 70 and 85, so the fifth line is the first one clear of it.
        if (w.y1 - 3 <= 80) {
            EXPECT_GE(w.x1, 126) << i;  // beside the picture
        } else if (!below) {
            below = true;
            EXPECT_EQ(20, w.x1) << i;  // the first line below it starts at the margin again
        }
    }
    // Without this, text too short to pass the picture would leave the margin check unused.
    EXPECT_TRUE(below);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LayoutTest, TheFirstLineStepsByTheDefaultSizeWhateverStyleThePageEndsIn) {
    texttest::WriteBMP(dir_ / "w.bmp", 280, 30, [](int, int) { return 0x3366CCu; });
    // The picture and its margin take 285 of the 300 columns, too few are left for the word, and
    // the line has to move down. Stepping by the final size 30 would give multiples of 35 and
    // could not reach 45.
    const std::string text = "<imagexy w.bmp 0 0><left><link x>first</link><br><size 30>last";
    ASSERT_EQ(1, ParseAUA("t.aua", reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()), &article_));
    article_.left = 0;
    article_.top = 0;
    article_.right = 300;
    article_.bottom = 200;
    ASSERT_EQ(1, RenderAUA(pixels_.data(), 640, 480, &article_, 0));
    // The picture's box with its margin ends at 35; steps of 10 + 5 from the top reach 45.
    EXPECT_EQ(45, Word("x").y1 - 3);
}

TEST_F(LayoutTest, TabStops) {
    // NextTab takes no page edges, so they are set first. Stops count from the left edge: a
    // spacing of 100 gives 120, 220 and 320. A position already on a stop stays there, as 220
    // does, but the edge 20 itself moves on to 120.
    SetPageBounds(20, 25, 620, 430);
    struct Case {
        int x;
        int stops[3];
        int expected;
    } cases[] = {
        {20, {100, 0, 0}, 120},   {250, {100, 0, 0}, 320}, {220, {100, 0, 0}, 220},
        {20, {100, 100, 0}, 120}, {21, {50, 0, 0}, 70},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, NextTab(c.x, c.stops)) << c.x;

    // The second tab starts past 120, behind "a b", so it goes to 220 on the same line.
    ASSERT_EQ(1, Render("<tab 100><link a>a</link> <link b>b</link><tab 100><link c>c</link>"));
    EXPECT_EQ(120, Word("a").x1);
    EXPECT_EQ(220, Word("c").x1);
    EXPECT_EQ(Word("a").y1, Word("c").y1);
}

TEST_F(LayoutTest, UnderlineRunsAcrossTheGapBetweenUnderlinedWords) {
    for (bool underline : {true, false}) {
        SCOPED_TRACE(underline);
        // The buffer is kept between passes; clearing it stops the first pass's underline from
        // being seen in the second.
        Fill(0);
        std::string text = std::string(underline ? "<ul>" : "") + "<link x>ab cd</link>";
        ASSERT_EQ(1, Render(text));
        // The blocks are "ab", the gap and "cd", so index 1 is the gap.
        const AuaBlock& gap = *article_.pages[0].blocks[1];
        ASSERT_EQ(AUA_LINKSPACE, gap.type);
        // An empty gap would let the pixel loop pass without looking at anything.
        ASSERT_GT(gap.link->x2, gap.link->x1);
        int row = gap.link->y2 - 1;  // baseline + 2
        for (int x = gap.link->x1; x < gap.link->x2; x++)
            EXPECT_EQ(underline ? 0xFFFFFFu : 0u, At(x, row)) << x;
    }
}

TEST_F(LayoutTest, ALinkOverThreeWordsGivesFiveEntries) {
    ASSERT_EQ(1, Render("before <link http://vork.example/>one two three</link> after"));
    int count = -1;
    // count starts at -1, so a call that leaves it unset can't pass for a result.
    const LinkEntry* links = GetLinks(&count, &article_, 0);
    ASSERT_NE(nullptr, links);
    ASSERT_EQ(5, count);
    for (int i = 0; i < 5; i++) {
        EXPECT_STREQ("http://vork.example/", links[i].target);
        EXPECT_LT(links[i].x1, links[i].x2);
        if (i > 0) {
            // Neighbouring boxes share an edge, so no column between the words falls outside the
            // link.
            EXPECT_EQ(links[i - 1].x2, links[i].x1) << i;  // word, gap, word, gap, word
        }
    }
}

TEST_F(LayoutTest, APageNumberPastTheEndDrawsTheLastPage) {
    ASSERT_EQ(1, Render("first<newpage>second", 1));
    std::vector<uint32_t> last = pixels_;
    Fill(0);
    ASSERT_EQ(1, RenderAUA(pixels_.data(), 640, 480, &article_, 7));
    EXPECT_EQ(last, pixels_);
    Fill(0);
    ASSERT_EQ(1, RenderAUA(pixels_.data(), 640, 480, &article_, 0));
    // The pages must look different, or the equality above would prove nothing.
    EXPECT_NE(last, pixels_);
}

TEST_F(LayoutTest, OverflowStopsAtTheFirstLineThatDoesNotFit) {
    std::string text;
    for (int i = 0; i < 60; i++) text += "<link l" + std::to_string(i) + ">line</link><br>";
    for (int notice : {0, 1}) {
        SCOPED_TRACE(notice);
        // Both settings must stop at the same line; only the red notice may differ.
        SetOverflowNotice(notice);
        Fill(0);
        ASSERT_EQ(1, Render(text));
        EXPECT_EQ(1, LastRenderOverflowed());
        int drawn = 0;
        for (int i = 0; i < 60; i++) {
            AuaLink l = Word(("l" + std::to_string(i)).c_str());
            // x1 stays -1 for links on lines that were not drawn.
            if (l.x1 == -1) continue;
            drawn++;
            EXPECT_LE(l.y2, 430 + 3);
        }
        EXPECT_EQ(27, drawn);  // 25 + 15 * 27 = 430
        int red = 0;
        // Counts pixels with red but neither green nor blue, which leaves out the white text and
        // its grey edges.
        for (uint32_t p : pixels_) red += (p & 0xFF0000) && !(p & 0xFFFF);
        EXPECT_EQ(notice == 1, red > 0);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LayoutTest, MissingPictureIsReported) {
    // Parsing succeeds, as Render itself checks; the missing file shows up only when the page is
    // laid out.
    EXPECT_EQ(0, Render("a <image nope.jpg> b"));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ("Image: file 'nope.jpg' not found! (article 't.aua')", Messages()[0]);
}

TEST_F(LayoutTest, InlinePictureStandsOnTheBaselineAndKeyedPixelsStayOut) {
    texttest::WriteBMP(dir_ / "key.bmp", 20, 10, [](int x, int) { return x < 10 ? 0xFF00FFu : 0x00FF00u; });
    // A grey ground tells pixels left alone from pixels painted black.
    Fill(0x101010);
    ASSERT_EQ(1, Render("<link p><imagetrans key.bmp></link>"));
    AuaLink p = Word("p");
    EXPECT_EQ(20, p.x1);
    // The link box is the 20 pixels of the picture plus 5 on either side, so picture column 0 is
    // at 25 and column 15 at 40.
    EXPECT_EQ(20 + 20 + 10, p.x2);
    int baseline = p.y2 - 3;
    EXPECT_EQ(0x101010u, At(20 + 5, baseline - 5));       // keyed half
    EXPECT_EQ(0x00FF00u, At(20 + 5 + 15, baseline - 5));  // drawn half
    EXPECT_EQ(0x00FF00u, At(20 + 5 + 15, baseline - 10));
    // The picture's ten rows run from baseline - 10 to baseline - 1; the baseline row itself stays
    // free.
    EXPECT_EQ(0x101010u, At(20 + 5 + 15, baseline));
}

TEST_F(LayoutTest, TooManyElementsOnOneLine) {
    // Size 1 keeps the words so narrow that the limit on elements is reached before the line
    // wraps.
    std::string text = "<size 1><link x>";
    for (int i = 0; i < 50; i++) text += "a ";
    EXPECT_EQ(0, Render(text));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ("Too many elements per line!", Messages()[0]);
}

}  // namespace
