/*
 * Checks the list of occupied rectangles, which RectFree compares new ones against, and the list
 * of clickable links that GetLinks builds from an article. The box list outlives a single test, so
 * the box tests clear it before adding their own. The link tests mostly parse a text, render its
 * pages so that the links get coordinates, and then read the entries.
 */
#include "text/boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "text/aua.h"
#include "text/layout.h"
#include "text_fixture.h"

namespace {

using texttest::Messages;
using texttest::TextTest;

class BoxesTest : public TextTest {
  protected:
    // A failed assertion returns from this helper only; the test that called it carries on.
    void Load(const std::string& text) {
        ASSERT_EQ(1, ParseAUA("t.aua", reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<int>(text.size()), &article_));
    }
    AuaArticle article_;
};

TEST_F(BoxesTest, TouchingABoxIsNotFree) {
    SetPageBounds(0, 0, 100, 100);
    ClearBoxes();
    // Both corners belong to the box, which covers 10 to 20. A rectangle starting at x 20
    // therefore meets it, while one starting at x 21 or ending at 9 is free.
    AddBox(10, 10, 20, 20);
    struct Case {
        int x1, y1, x2, y2, free;
    } cases[] = {
        {20, 10, 30, 20, 0}, {21, 10, 30, 20, 1}, {0, 0, 10, 10, 0},   {0, 0, 9, 9, 1},
        {12, 12, 14, 14, 0}, {0, 0, 100, 100, 0}, {0, 21, 100, 30, 1}, {15, 0, 16, 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.free, RectFree(c.x1, c.y1, c.x2, c.y2)) << c.x1 << "," << c.y1;
}

TEST_F(BoxesTest, OnePixelPastThePageIsNotFree) {
    SetPageBounds(0, 0, 100, 100);
    ClearBoxes();
    // The bounds are inclusive, so a rectangle that fills the page exactly still fits.
    EXPECT_EQ(1, RectFree(0, 0, 100, 100));
    EXPECT_EQ(0, RectFree(-1, 0, 100, 100));
    EXPECT_EQ(0, RectFree(0, 0, 101, 100));
    EXPECT_EQ(0, RectFree(0, -1, 100, 100));
    EXPECT_EQ(0, RectFree(0, 0, 100, 101));
}

TEST_F(BoxesTest, The501stBoxIsRefused) {
    ClearBoxes();
    for (int i = 0; i < 500; i++) AddBox(i, 0, i, 0);
    EXPECT_TRUE(Messages().empty());
    // The box over the limit is dropped and reported, and the 500 already stored stay.
    AddBox(0, 0, 1, 1);
    EXPECT_EQ(500, BoxCount());
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ("too many boxes (images / links)!", Messages()[0]);
}

TEST_F(BoxesTest, PageWithoutLinksGivesAnEmptyList) {
    Load("no links here");
    ASSERT_EQ(1, RenderAUA(pixels_.data(), 640, 480, &article_, 0));
    // Starts at -1 so that the 0 below must have been written by GetLinks. An empty list is still
    // a non-null pointer; null is kept for the failure tested at the end.
    int count = -1;
    EXPECT_NE(nullptr, GetLinks(&count, &article_, 0));
    EXPECT_EQ(0, count);
}

TEST_F(BoxesTest, EachCallReplacesThePreviousList) {
    Load("<link A>a</link> <link A2>x</link><newpage><link B>b</link>");
    ASSERT_EQ(1, RenderAUA(pixels_.data(), 640, 480, &article_, 0));
    ASSERT_EQ(1, RenderAUA(pixels_.data(), 640, 480, &article_, 1));
    int count = 0;
    const LinkEntry* links = GetLinks(&count, &article_, 0);
    // The blank between the two links lies outside both, so it adds no entry.
    ASSERT_EQ(2, count);
    EXPECT_STREQ("A", links[0].target);
    links = GetLinks(&count, &article_, 5);  // clamped to the last page
    ASSERT_EQ(1, count);
    EXPECT_STREQ("B", links[0].target);
}

TEST_F(BoxesTest, PositionedPictureInALinkIsClickableOnceDrawn) {
    texttest::WriteBMP(dir_ / "p.bmp", 30, 20, [](int, int) { return 0x808080u; });
    Load("<link pic>text <imagexy p.bmp 100 50></link>");
    int count = 0;
    // Before rendering, the picture has no place on the page, so asking for links reports it.
    GetLinks(&count, &article_, 0);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ("imagexy hasn't been rendered!", Messages()[0]);
    Messages().clear();

    article_.left = 20;
    article_.top = 25;
    ASSERT_EQ(1, RenderAUA(pixels_.data(), 640, 480, &article_, 0));
    const LinkEntry* links = GetLinks(&count, &article_, 0);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(2, count);  // the word and the picture; the blank ends the line and has no width
    const LinkEntry& pic = links[1];
    // The tag's position counts from the article's corner: 100 + 20 is 120 and 50 + 25 is 75. The
    // picture's 30 by 20 pixels then give 150 and 95.
    EXPECT_EQ(120, pic.x1);
    EXPECT_EQ(75, pic.y1);
    EXPECT_EQ(150, pic.x2);
    EXPECT_EQ(95, pic.y2);
}

TEST_F(BoxesTest, AtMost1000LinksOnAPage) {
    for (int n : {1000, 1001}) {
        SCOPED_TRACE(n);
        std::string text;
        for (int i = 0; i < n; i++) text += "<link x>a</link> ";
        Load(text);
        // Replaces the initial -1 by hand, so the links count as placed without rendering a
        // thousand of them.
        for (auto& block : article_.pages[0].blocks) block->atoms[0]->link->x1 = 0;
        Messages().clear();
        int count = -1;
        const LinkEntry* links = GetLinks(&count, &article_, 0);
        if (n == 1000) {
            EXPECT_NE(nullptr, links);
            EXPECT_EQ(1000, count);
            EXPECT_TRUE(Messages().empty());
        } else {
            // One link too many gives no list at all, not one cut to the first 1000.
            EXPECT_EQ(nullptr, links);
            EXPECT_EQ(0, count);
            ASSERT_EQ(1u, Messages().size());
            EXPECT_EQ("Too many links on page", Messages()[0]);
        }
    }
}

}  // namespace
