/*
 * Tests the article viewer in two ways: by calling its functions directly, and by running it whole
 * under a frame driver. In the whole runs a test first registers callbacks by frame number, which
 * press keys, move the pointer or copy state out, and then calls RunViewer. What happened is
 * checked afterwards through the copies, g_viewer, g_message, the saved files and the captured
 * error text. Links go to a recorder instead of a browser. Much of the state is global and
 * outlives a run, so the order of steps within a test matters.
 */
#include "screens/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "platform/atomic_file.h"
#include "platform/open_url.h"
#include "platform/screen_words.h"
#include "platform_seams.h"
#include "screen_fixture.h"
#include "screens/article_doc.h"
#include "screens/article_save.h"
#include "screens/floaters.h"
#include "screens/menu.h"
#include "screens/message.h"
#include "sound/effects.h"
#include "text/boxes.h"
#include "text/layout.h"

using namespace screens_test;
namespace fs = std::filesystem;

namespace {

// Targets handed to the opener, oldest first. Filled by RecordUrl, which reports success with 1,
// and emptied in SetUp, so a test sees its own clicks alone. A test that checks several links has
// to clear it between them.
std::vector<std::string> g_opened;
int RecordUrl(const char* target) {
    g_opened.push_back(target);
    return 1;
}

// Sets up the small issue and puts RecordUrl in place of the real opener after the base fixture is
// ready. TearDown goes the other way round and takes the recorder out before the base class cleans
// up.
class ViewerTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        UseSmallIssue();
        g_opened.clear();
        SetOpenUrlHandler(RecordUrl);
    }
    void TearDown() override {
        SetOpenUrlHandler(nullptr);
        ScreenTest::TearDown();
    }
    // Frame by which the first page of a viewer run has faded in (25 ticks at 0.5 s).
    static constexpr int kSettled = 30;
};

TEST_F(ViewerTest, ZonesAndCursors) {
    const struct {
        int x, y, article, count, page, pages, cursor;
    } cases[] = {
        {300, 430, 1, 3, 0, 1, CURSOR_CODE_HAND},  {300, 430, 0, 3, 0, 1, CURSOR_CODE_ARROW},
        {160, 425, 1, 3, 0, 1, CURSOR_CODE_HAND},  {470, 442, 1, 3, 0, 1, CURSOR_CODE_HAND},
        {300, 450, 0, 1, 0, 1, CURSOR_CODE_HAND},  {300, 460, 1, 3, 0, 1, CURSOR_CODE_HAND},
        {300, 460, 2, 3, 0, 1, CURSOR_CODE_ARROW}, {50, 200, 0, 1, 1, 3, CURSOR_CODE_PAGE_BACK},
        {50, 200, 0, 1, 0, 3, CURSOR_CODE_ARROW},  {100, 420, 0, 1, 1, 3, CURSOR_CODE_PAGE_BACK},
        {101, 200, 0, 1, 1, 3, CURSOR_CODE_ARROW}, {600, 200, 0, 1, 1, 3, CURSOR_CODE_PAGE_FORWARD},
        {540, 20, 0, 1, 2, 3, CURSOR_CODE_ARROW},  {540, 19, 0, 1, 0, 3, CURSOR_CODE_ARROW},
        {300, 472, 1, 3, 0, 1, CURSOR_CODE_ARROW},
    };
    // The cases come in pairs around a limit. At x 100 with page 1 of 0 to 2 the cursor is the
    // back hand, at 101 an arrow. At x 50 on page 0 it is an arrow too, as there is no page before
    // it. The line at y 430 gives a hand for article 1 but an arrow for article 0, and y 460 gives
    // an arrow for article 2 of 3, the last one.
    for (const auto& c : cases) {
        g_input.mouseX = c.x;
        g_input.mouseY = c.y;
        UpdateViewerCursor(c.article, c.count, c.page, c.pages);
        EXPECT_EQ(c.cursor, g_input.cursorRequest) << c.x << "," << c.y;
    }
    // The zone depends on the position alone: ViewerZone gets neither article nor page, and
    // UpdateViewerCursor is what turns a zone that leads nowhere into an arrow.
    EXPECT_EQ(ZONE_CURRENT_ARTICLE, ViewerZone(160, 443));
    EXPECT_EQ(ZONE_NEXT_ARTICLE, ViewerZone(160, 456));
    EXPECT_EQ(ZONE_NONE, ViewerZone(300, 300));
}

TEST_F(ViewerTest, TitlesArticlesAndSaveNames) {
    char first[64], second[64];
    SplitTitle("Title~right part", first, second, 64);
    EXPECT_STREQ("Title", first);
    EXPECT_STREQ("right part", second);
    SplitTitle("No tilde", first, second, 64);
    EXPECT_STREQ("No tilde", first);
    EXPECT_STREQ("", second);
    // The first tilde splits and later ones stay in the second part. Without a tilde the second
    // part becomes an empty string, so the caller can print both.
    SplitTitle("a~b~c", first, second, 64);
    EXPECT_STREQ("a", first);
    EXPECT_STREQ("b~c", second);

    char name[80];
    // Each byte that is not an ASCII letter or digit becomes one underscore: the comma and the
    // space give two, the exclamation mark one. Dots and slashes go the same way, so a title such
    // as the next one cannot lead out of the save folder. The extension is added unchanged.
    SaveName("Hello, World!", ".htm", name, sizeof name);
    EXPECT_STREQ("Hello__World_.htm", name);
    SaveName("../\xe9t\xe9 2", ".bin", name, sizeof name);
    EXPECT_STREQ("____t__2.bin", name);

    EXPECT_EQ(3, ArticleCount("NEWS"));
    EXPECT_EQ(1, ArticleCount("dos"));
    EXPECT_EQ(0, ArticleCount("empty"));
    EXPECT_EQ(3, ArticleLine(1, "news"));
    ::testing::internal::CaptureStderr();
    // The argument counts from 0 but the message counts from 1, so asking for article 0 of an
    // empty topic names article 1. The result is then 0, and the fault shows only in the error
    // text.
    EXPECT_EQ(0, ArticleLine(0, "empty"));
    EXPECT_NE(std::string::npos,
              ::testing::internal::GetCapturedStderr().find(
                  "Topic index not found!\nTopic 'empty' has no article 1 in vork.cfg (it has 0)."));
}

TEST_F(ViewerTest, ArticleKindFollowsTheName) {
    WriteFile(dir_ / "upper.AUA", "x <newpage> y");
    // 4000 bytes make exactly one text screen, 80 columns by 25 rows at two bytes a cell. The file
    // has to hold whole screens, or the load would fail before the kind could be checked.
    WriteFile(dir_ / "two.dots.aua", std::string(4000, '\x07'));
    ArticleDoc doc;
    EXPECT_EQ(1, LoadArticle("upper.AUA", &doc));
    EXPECT_EQ(ARTICLE_AUA, doc.kind);
    EXPECT_EQ(2, doc.pageCount);
    EXPECT_EQ(25, doc.aua.top);
    EXPECT_EQ(620, doc.aua.right);
    EXPECT_EQ(430, doc.aua.bottom);
    // From the first "." on: ".dots.aua" is not ".aua".
    EXPECT_EQ(1, LoadArticle("two.dots.aua", &doc));
    EXPECT_EQ(ARTICLE_TEXT_SCREENS, doc.kind);
    EXPECT_EQ(1, doc.pageCount);
    EXPECT_EQ(0, LoadArticle("nodot", &doc));
    EXPECT_EQ(0, LoadArticle("missing.aua", &doc));
    FreeArticle(&doc);
    EXPECT_EQ(ARTICLE_NONE, doc.kind);
}

TEST_F(ViewerTest, EndOnTheLastPageStillPlaysThePageSound) {
    // The keys are 35 End, 34 Page Down, 36 Home and 27 Escape. End at frame 30 goes to page 2,
    // the second End at 65 stays there, Page Down at 70 does nothing and Home at 75 returns to
    // page 0. Each page number is read one frame before the next key. RunViewer runs the frames
    // itself, so the callbacks must be registered first and one of them must end the run.
    vtest::FrameDriver driver;
    driver.At(kSettled, [] { vtest::PressKey(35); });
    driver.At(kSettled + 35, [] { vtest::PressKey(35); });
    driver.At(kSettled + 40, [] { vtest::PressKey(34); });
    driver.At(kSettled + 45, [] { vtest::PressKey(36); });
    driver.At(kSettled + 80, [] { vtest::PressKey(27); });
    int page[3] = {};
    driver.At(kSettled + 34, [&] { page[0] = g_viewer.shownPage; });
    driver.At(kSettled + 44, [&] { page[1] = g_viewer.shownPage; });
    driver.At(kSettled + 79, [&] { page[2] = g_viewer.shownPage; });
    RunViewer(TopicLine(0));
    EXPECT_EQ(2, page[0]);
    EXPECT_EQ(2, page[1]);
    EXPECT_EQ(0, page[2]);
    EXPECT_EQ(3, g_viewer.soundsPlayed[1]);  // End, End, Home; not Page Down
    EXPECT_EQ(1, g_viewer.soundsPlayed[3]);
}

TEST_F(ViewerTest, TheWheelTurnsPagesAndAPadsStartGoesBack) {
    vtest::FrameDriver driver;
    int page[3] = {-1, -1, -1};
    // Positive notches go forward. The path is page 0 to 1, then five notches stop at page 2
    // instead of running past the end, then one notch back gives page 1.
    driver.At(kSettled, [] { vtest::TurnWheel(1); });
    driver.At(kSettled + 34, [&] {
        page[0] = g_viewer.shownPage;
        vtest::TurnWheel(5);  // more notches than pages: the last page
    });
    driver.At(kSettled + 70, [&] {
        page[1] = g_viewer.shownPage;
        vtest::TurnWheel(-1);
    });
    driver.At(kSettled + 105, [&] {
        page[2] = g_viewer.shownPage;
        vtest::PressKey(kVkPadMenu);
    });
    RunViewer(TopicLine(0));
    EXPECT_EQ(1, page[0]);
    EXPECT_EQ(2, page[1]);
    EXPECT_EQ(1, page[2]);
    EXPECT_EQ(1, g_viewer.soundsPlayed[SFX_BACK]);
}

TEST_F(ViewerTest, AKeyDuringTheCrossFadeEndsIt) {
    vtest::FrameDriver driver;
    int during[2] = {-1, -1};
    // Frame 5 lies inside the first fade, which lasts through frame 26. If the key waited for that
    // fade, frame 8 would still show page 0.
    driver.At(5, [] { vtest::PressKey(39); });
    driver.At(8, [&] {
        during[0] = g_viewer.fading;
        during[1] = g_viewer.shownPage;
    });
    driver.At(60, [] { vtest::PressKey(27); });
    RunViewer(TopicLine(0));
    // Three frames later the second page is already fading in.
    EXPECT_EQ(1, during[0]);
    EXPECT_EQ(1, during[1]);
}

TEST_F(ViewerTest, TheFirstFadeTakes25TicksAtHalfASecond) {
    vtest::FrameDriver driver;
    int fading[2] = {};
    // Half a second in 25 ticks is 20 ms a tick, one per frame here. The fade is still on at frame
    // 26 and over at 27, so kSettled leaves three frames to spare.
    driver.At(26, [&] { fading[0] = g_viewer.fading; });
    driver.At(27, [&] { fading[1] = g_viewer.fading; });
    driver.At(30, [] { vtest::PressKey(27); });
    RunViewer(TopicLine(0));
    EXPECT_EQ(1, fading[0]);
    EXPECT_EQ(0, fading[1]);
}

TEST_F(ViewerTest, ArticleLinesAndTheCurrentLineByClick) {
    vtest::FrameDriver driver;
    int state[4] = {};
    driver.At(kSettled, [] { vtest::ClickLeft(300, 450); });  // current line: nothing
    driver.At(kSettled + 2, [&] {
        // The sum is 0 only if no fade runs and no message has started, so one number shows that
        // the click on the current line did nothing.
        state[0] = g_viewer.fading + g_message.messageStart;
        vtest::ClickLeft(300, 460);
    });
    driver.At(kSettled + 40, [&] {
        state[1] = g_viewer.shownArticle;
        vtest::ClickLeft(300, 430);
    });
    driver.At(kSettled + 80, [&] {
        // The clicks at y 460 and 430 went to the next article and back, which accounts for the
        // two article sounds. The point (300, 300) is in no zone and on no link, so this click
        // brings up the help.
        state[2] = g_viewer.shownArticle;
        vtest::ClickLeft(300, 300);
    });
    driver.At(kSettled + 82, [&] {
        state[3] = g_message.messageKind;
        vtest::ClickRight(5, 5);
    });
    RunViewer(TopicLine(0));
    EXPECT_EQ(0, state[0]);
    EXPECT_EQ(1, state[1]);
    EXPECT_EQ(0, state[2]);
    EXPECT_EQ(MESSAGE_HELP, state[3]);
    EXPECT_EQ(2, g_viewer.soundsPlayed[2]);
    // A right click anywhere returns with the back sound; the help overlay is ended.
    EXPECT_EQ(1, g_viewer.soundsPlayed[3]);
    // Passes if no message is active, or if the active one has already faded to level 0. The kind
    // alone would not tell whether the overlay can still be seen.
    EXPECT_EQ(0, MessageActive() && MessageLevel(GetTicks() - g_message.messageStart) > 0);
}

TEST_F(ViewerTest, ClickOnALinkOpensItsTarget) {
    // Where the viewer's layout puts the link.
    AuaArticle article;
    ASSERT_EQ(1, LoadAUA("first.aua", &article));
    // These are the bounds LoadArticle gives an article. They must match, since another width
    // would break the lines elsewhere and move the link. The page is rendered into a scratch
    // buffer first because the link boxes come from the layout.
    article.left = 20, article.top = 25, article.right = 620, article.bottom = 430;
    std::vector<uint32_t> scratch(640 * 480);
    RenderAUA(scratch.data(), 640, 480, &article, 0);
    int count = 0;
    const LinkEntry* links = GetLinks(&count, &article, 0);
    ASSERT_EQ(3, count);
    // The middle of the third link, worked out while the article still exists; after FreeAUA the
    // links pointer must not be used.
    const int x = (links[2].x1 + links[2].x2) / 2, y = (links[2].y1 + links[2].y2) / 2;
    FreeAUA(&article);

    vtest::FrameDriver driver;
    driver.At(kSettled, [=] { vtest::MoveMouse(x, y); });
    int cursor = 0;
    driver.At(kSettled + 2, [&] {
        cursor = g_input.cursorShape;
        vtest::ClickLeft(x, y);
    });
    driver.At(kSettled + 4, [] { vtest::PressKey(27); });
    RunViewer(TopicLine(0));
    EXPECT_EQ(CURSOR_CODE_HAND, cursor);
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ("http://example.org/a", g_opened[0]);
    // The click went to the link, not to the help overlay.
    EXPECT_EQ(MESSAGE_NONE, g_message.messageKind);
}

TEST_F(ViewerTest, TwoBoxesOfOneLinkLightTogether) {
    std::fill(g_app.pageBuf.begin(), g_app.pageBuf.end(), 0x101010u);
    LinkEntry links[3] = {{10, 10, 30, 20, "same"}, {40, 10, 60, 20, "other"}, {10, 30, 30, 40, "SAME"}};
    int over = 0;
    EXPECT_EQ(1, HighlightLinks(20, 15, links, 3, &over));
    EXPECT_EQ(1, over);
    EXPECT_EQ(0, g_viewer.hoveredLink);
    // The light is added to the page colour: 0x10 + 0x28, 0x10 + 0x32 and 0x10 + 0x46 give
    // 0x384256. No channel carries into the next, so a plain sum is right for this background.
    const uint32_t lit = 0x101010 + 0x283246;
    EXPECT_EQ(lit, g_app.screenBuf[15 * 640 + 20]);
    EXPECT_EQ(lit, g_app.screenBuf[35 * 640 + 20]);
    EXPECT_EQ(0x101010u, g_app.screenBuf[15 * 640 + 50]);
    // Still over the same link: nothing to redraw.
    EXPECT_EQ(0, HighlightLinks(21, 16, links, 3, &over));
    // The other box of the same link counts as the same link.
    EXPECT_EQ(0, HighlightLinks(20, 35, links, 3, &over));
    // Box edges: x1 and y1 are outside, x2 and y2 inside.
    EXPECT_EQ(1, HighlightLinks(40, 15, links, 3, &over));
    // The call returned 1 although no link is hit: the result says that the screen has changed.
    // Leaving a link counts as a change, because its boxes must go back to the page's own pixels.
    EXPECT_EQ(0, over);
    EXPECT_EQ(-1, g_viewer.hoveredLink);
    EXPECT_EQ(0x101010u, g_app.screenBuf[15 * 640 + 20]);
    EXPECT_EQ(0, HighlightLinks(300, 300, links, 3, &over));
    EXPECT_EQ(1, HighlightLinks(60, 20, links, 3, &over));
    EXPECT_EQ(1, g_viewer.hoveredLink);

    // A picture link reaching past the screen edge lights up to the edge.
    LinkEntry edge[1] = {{600, 400, 700, 500, "edge"}};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(1, HighlightLinks(620, 450, edge, 1, &over));
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(0x101010u + 0x283246, g_app.screenBuf[450 * 640 + 638]);
    g_viewer.hoveredLink = -1;

    // This corner lit the box above but does not open it. One pixel further in, at (59, 19), the
    // click counts.
    EXPECT_EQ(0, OpenLinkAt(60, 20, links, 3));  // strictly inside only
    EXPECT_EQ(1, OpenLinkAt(59, 19, links, 3));
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ("http://other", g_opened[0]);  // a host name without a scheme
}

// Through the stand-in opener: only web and mail addresses reach it; anything else is named
// in a message and on standard error, and nothing opens.
TEST_F(ViewerTest, OnlyWebAndMailLinksReachTheOpener) {
    const struct {
        const char* target;
        const char* opened;  // null: refused
    } cases[] = {
        {"https://example.org/a", "https://example.org/a"},
        {"mailto:editor@example.org", "mailto:editor@example.org"},
        {"www.example.org", "http://www.example.org"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"smb://host/share", nullptr},
        {"/etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // SetUp runs once for the whole test, so the recorder and the message are reset for each
        // target. Otherwise a refused link would still find the entry of the one before it.
        g_opened.clear();
        g_message = MessageOverlay{};
        LinkEntry link = {10, 10, 100, 30, {}};
        std::snprintf(link.target, sizeof link.target, "%s", c.target);
        ::testing::internal::CaptureStderr();
        // The result is 1 for refused targets too: it says that the click hit a link, not that
        // anything was opened.
        EXPECT_EQ(1, OpenLinkAt(50, 20, &link, 1));
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.opened) {
            ASSERT_EQ(1u, g_opened.size());
            EXPECT_EQ(c.opened, g_opened[0]);
            EXPECT_EQ(MESSAGE_NONE, g_message.messageKind);
        } else {
            EXPECT_TRUE(g_opened.empty());
            EXPECT_STREQ("Link not opened:", g_message.text[0]);
            EXPECT_STREQ(c.target, g_message.text[1]);
            EXPECT_NE(std::string::npos, err.find(c.target));
        }
    }
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // Paths are taken relative to the folder, and folders get an entry of their own, so even a new
    // empty folder makes two snapshots differ.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : "<dir>";
    return files;
}

TEST_F(ViewerTest, SavingAnArticleAndATextScreenLeavesTheIssueAsItWas) {
    WriteFile(dir_ / "pic.bmp", MakeBMP(2, 2, {1, 2, 3, 4}));
    WriteFile(dir_ / "second.aua", "Second <b>article</b> <image pic.bmp>");
    // Taken after the two files above are written, so that any later difference comes from the
    // viewer. Key 40 then moves on to the second article and 83, the letter S, saves it.
    const auto before = FolderBytes(dir_);
    vtest::FrameDriver driver;
    driver.At(kSettled, [] { vtest::PressKey(40); });
    driver.At(kSettled + 40, [] { vtest::PressKey(83); });
    std::string message;
    driver.At(kSettled + 42, [&] { message = g_message.messageKind == MESSAGE_TEXT ? "text" : "none"; });
    driver.At(kSettled + 44, [] { vtest::PressKey(27); });
    RunViewer(TopicLine(0));
    EXPECT_EQ("text", message);
    // The save folder is made as needed; the page has its picture beside it.
    const std::string page = ReadFile(saveDir_ / "Hello__World_.htm");
    EXPECT_NE(std::string::npos, page.find("<title>Hello, World!</title>"));
    EXPECT_NE(std::string::npos, page.find("<b>"));
    EXPECT_NE(std::string::npos, page.find("<img src=\"Hello__World_.pic.bmp\">"));
    EXPECT_EQ(ReadFile(dir_ / "pic.bmp"), ReadFile(saveDir_ / "Hello__World_.pic.bmp"));

    vtest::FrameDriver again;
    again.At(kSettled, [] { vtest::PressKey(83); });
    again.At(kSettled + 2, [] { vtest::PressKey(27); });
    RunViewer(TopicLine(1));
    // A text screen article is copied byte for byte: two screens of 4000 bytes. In the text file
    // each row ends in a line break, and one more break stands between the screens.
    const std::string copy = ReadFile(saveDir_ / "Old_screen.bin");
    EXPECT_EQ(8000u, copy.size());
    EXPECT_TRUE(ReadFile(dir_ / "screen.bin") == copy);
    // Beside the copy, the same screens as text anyone can read: byte 0x1F is the
    // down-pointing triangle of code page 437.
    std::string row;
    for (int i = 0; i < 80; ++i) row += "\xE2\x96\xBC";
    std::string screen;
    for (int i = 0; i < 25; ++i) screen += row + "\n";
    EXPECT_TRUE(ReadFile(saveDir_ / "Old_screen.txt") == screen + "\n" + screen);
    EXPECT_EQ(2, g_viewer.pageCount);
    EXPECT_TRUE(before == FolderBytes(dir_)) << "saving changed the issue folder";
}

TEST_F(ViewerTest, SavingFailureIsReported) {
    // A folder with the name of the page to be written makes the save fail without any fault being
    // injected.
    fs::create_directories(saveDir_ / "First.htm");
    vtest::FrameDriver driver;
    driver.At(kSettled, [] { vtest::PressKey(83); });
    driver.At(kSettled + 2, [] { vtest::PressKey(27); });
    RunViewer(TopicLine(0));
    EXPECT_EQ(MESSAGE_TEXT, g_message.messageKind);
    // The message layer holds white text.
    int lit = 0;
    for (uint32_t p : g_app.messageBuf) lit += p != 0;
    EXPECT_GT(lit, 0);
}

TEST_F(ViewerTest, ASaveOnAFullDiskSaysSoAndKeepsTheEarlierSave) {
    WriteFile(dir_ / "pic.bmp", MakeBMP(40, 40, std::vector<uint32_t>(1600, 0x123456)));
    WriteFile(dir_ / "first.aua", "Page one <image pic.bmp>");
    fs::create_directories(saveDir_);
    WriteFile(saveDir_ / "First.htm", std::string(7191, 'h'));
    WriteFile(saveDir_ / "First.pic.bmp", std::string(8192, 'p'));
    const auto before = FolderBytes(saveDir_);
    // The earlier save holds filler of other contents, so any overwritten or half-written file
    // would show in the comparison with the snapshot. The fault stays set until it is cleared with
    // -1, which has to happen before the second save.
    SetWriteFault(1000, 0);
    vtest::FrameDriver driver;
    driver.At(kSettled, [] { vtest::PressKey(83); });
    driver.At(kSettled + 2, [] { vtest::PressKey(27); });
    ::testing::internal::CaptureStderr();
    RunViewer(TopicLine(0));
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetWriteFault(-1, 0);
    EXPECT_STREQ("Error saving article", g_message.text[0]);
    // Below the words, the file that could not be written and why.
    const std::string why = g_message.text[1];
    EXPECT_NE(std::string::npos, why.find(saveDir_.filename().string())) << why;
    EXPECT_NE(std::string::npos, why.find("First.pic.bmp: ")) << why;
    EXPECT_GT(why.size(), why.find(": ") + 2);
    EXPECT_NE(std::string::npos, err.find("Error saving article")) << err;
    // Only the part from the first colon and space on is compared, so the path before it may be
    // written differently on the screen and on standard error.
    EXPECT_NE(std::string::npos, err.find(why.substr(why.find(": ")))) << err;
    EXPECT_TRUE(before == FolderBytes(saveDir_));

    vtest::FrameDriver again;
    again.At(kSettled, [] { vtest::PressKey(83); });
    again.At(kSettled + 2, [] { vtest::PressKey(27); });
    RunViewer(TopicLine(0));
    EXPECT_STREQ("Saved as", g_message.text[0]);
    EXPECT_EQ(ReadFile(dir_ / "pic.bmp"), ReadFile(saveDir_ / "First.pic.bmp"));
}

TEST_F(ViewerTest, HiddenCodeInEitherCaseAndAWrongLetterRestarts) {
    auto type = [](const char* keys) {
        for (const char* k = keys; *k; k++) HiddenCodeKey(static_cast<unsigned>(std::toupper(*k)));
    };
    type("ripple");
    EXPECT_EQ(1, g_viewer.hiddenMode);
    // The lambda above sends capitals; this loop sends the letters as they are. The word works as
    // a switch, so typing it a second time turns the mode off.
    for (const char* k = "ripple"; *k; k++) HiddenCodeKey(static_cast<unsigned>(*k));
    EXPECT_EQ(0, g_viewer.hiddenMode);
    type("ripxple");
    EXPECT_EQ(0, g_viewer.hiddenMode);
    type("ple");
    EXPECT_EQ(0, g_viewer.hiddenMode);
    // The wrong key is not tried again as a first letter.
    type("rrippl");
    EXPECT_EQ(0, g_viewer.hiddenMode);
    // Here the restart rule shows: had the second r of "rrippl" counted as a new first letter,
    // this e would complete the word and switch the mode on.
    type("e");
    EXPECT_EQ(0, g_viewer.hiddenMode);
    type("ripple");
    EXPECT_EQ(1, g_viewer.hiddenMode);
    EXPECT_EQ(0, g_viewer.hiddenCodePos);
}

TEST_F(ViewerTest, SpaceReloadsOnlyInDeveloperMode) {
    for (int dev = 0; dev < 2; dev++) {
        g_settings.devSpace = dev;
        vtest::FrameDriver driver;
        int fading = -1, page = -1;
        driver.At(kSettled, [] { vtest::PressKey(39); });
        // The page turn was 30 frames ago and its fade has ended, so a fade two frames from now
        // can only come from a reload. That is why the expected value is dev itself.
        driver.At(kSettled + 30, [] { vtest::PressKey(32); });
        driver.At(kSettled + 32, [&] {
            fading = g_viewer.fading;
            page = g_viewer.shownPage;
        });
        driver.At(kSettled + 60, [] { vtest::PressKey(27); });
        RunViewer(TopicLine(0));
        EXPECT_EQ(dev, fading) << dev;
        EXPECT_EQ(1, page) << dev;  // a reload keeps the page
    }
}

TEST_F(ViewerTest, HiddenModeShowsFloatersEveryFrame) {
    std::vector<uint32_t> sprite(16, 0xFFFFFF);
    for (const char* name : {"bubbletier1.bmp", "bubbletier2.bmp", "bobble1.bmp", "bobble2.bmp"}) {
        WriteFile(dir_ / name, MakeBMP(4, 4, sprite));
    }
    // Comes after the pictures are written, since the floaters need them. The hidden mode is then
    // set directly instead of being typed.
    InitFloaters(640, 480);
    g_viewer.hiddenMode = 1;
    vtest::FrameDriver driver;
    int shown[2] = {};
    driver.At(kSettled, [&] { shown[0] = vtest::ShownFrameCount(); });
    driver.At(kSettled + 10, [&] {
        shown[1] = vtest::ShownFrameCount();
        vtest::PressKey(27);
    });
    RunViewer(TopicLine(0));
    // Ten frames give ten presented pictures, whereas an idle viewer without the hidden mode
    // presents none.
    EXPECT_EQ(shown[0] + 10, shown[1]);
}

// The hidden mode outlives the viewer; the next run's floaters start again from 4 at once
// instead of staying away for as long as the run before lasted.
TEST_F(ViewerTest, FloatersShowAtOnceInTheNextRunAfterALongOne) {
    constexpr uint32_t kSprite = 0x12EF34;
    for (const char* name : {"bubbletier1.bmp", "bubbletier2.bmp", "bobble1.bmp", "bobble2.bmp"}) {
        WriteFile(dir_ / name, MakeBMP(8, 8, std::vector<uint32_t>(64, kSprite)));
    }
    InitFloaters(640, 480);
    {
        vtest::FrameDriver driver;
        for (int i = 0; i < 6; i++) driver.At(kSettled + i, [i] { vtest::PressKey("RIPPLE"[i]); });
        driver.At(1000, [] { vtest::PressKey(27); });  // 20 seconds in
        RunViewer(TopicLine(0));
    }
    ASSERT_EQ(1, g_viewer.hiddenMode);

    vtest::FrameDriver driver;
    int fewest = kFloaterCount, framesWithFloaters = 0;
    driver.EveryFrame([&] {
        // The lowest count over all frames of the second run. It has to be exactly 4: a count
        // carried over from the first run would stay above that, and a slow start would fall below
        // it.
        fewest = std::min(fewest, g_floaters.active);
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        if (vtest::ReadShownFrame(shown, w, h) && std::count(shown.begin(), shown.end(), kSprite) > 0)
            framesWithFloaters++;
    });
    driver.At(500, [] { vtest::PressKey(27); });  // 10 seconds: less than the first run
    RunViewer(TopicLine(0));
    EXPECT_EQ(4, fewest);
    EXPECT_GT(framesWithFloaters, 0);
}

TEST_F(ViewerTest, IdleViewerPresentsNothing) {
    vtest::FrameDriver driver;
    int shown[2] = {};
    driver.At(kSettled, [&] { shown[0] = vtest::ShownFrameCount(); });
    driver.At(kSettled + 30, [&] {
        shown[1] = vtest::ShownFrameCount();
        vtest::PressKey(27);
    });
    RunViewer(TopicLine(0));
    EXPECT_EQ(shown[0], shown[1]);
}

TEST_F(ViewerTest, ATopicWithoutArticlesCannotBeOpened) {
    vtest::FrameDriver driver;
    ::testing::internal::CaptureStderr();
    RunViewer(TopicLine(2));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Topic index not found!"));
    // One fault, one message: the load that follows fails without a second box.
    EXPECT_EQ(std::string::npos, err.find("Can't load text!"));
    // The viewer gives up before its first frame, which is why this test needs no key to end the
    // run.
    EXPECT_EQ(0, driver.Frames());
}

TEST_F(ViewerTest, EachShownPageIsInWords) {
    vtest::FrameDriver driver;
    std::vector<std::string> words;
    driver.At(kSettled, [&] {
        words.push_back(ScreenWords());
        vtest::PressKey(39);
    });
    driver.At(2 * kSettled, [&] {
        words.push_back(ScreenWords());
        vtest::PressKey(40);
    });
    driver.At(3 * kSettled, [&] {
        words.push_back(ScreenWords());
        vtest::PressKey(27);
    });
    RunViewer(TopicLine(0));
    // The bytes e2 80 93 are an en dash in UTF-8, which joins the two parts of a title. Pages
    // count from 1 here, unlike in shownPage.
    const std::vector<std::string> want = {
        "First \xe2\x80\x93 one, page 1 of 3\nPage one two words end",
        "First \xe2\x80\x93 one, page 2 of 3\nPage two",
        "Hello, World! \xe2\x80\x93 two, page 1 of 1\nSecond article",
    };
    EXPECT_EQ(want, words);
}

TEST_F(ViewerTest, ATextScreenPageIsInWords) {
    vtest::FrameDriver driver;
    std::string words;
    driver.At(kSettled, [&] {
        words = ScreenWords();
        vtest::PressKey(27);
    });
    RunViewer(TopicLine(1));
    // 0x1F is the screen's down-pointing triangle.
    std::string row;
    for (int i = 0; i < TEXT_SCREEN_COLUMNS; ++i) row += "\xe2\x96\xbc";
    std::string want = "Old screen, page 1 of 2\n" + row;
    // Rows are joined by line breaks with none after the last, unlike in the saved text file.
    for (int i = 1; i < TEXT_SCREEN_ROWS; ++i) want += "\n" + row;
    EXPECT_EQ(want, words);
}

TEST_F(ViewerTest, ExitKeyEndsTheViewer) {
    vtest::FrameDriver driver;
    driver.At(kSettled, [] { vtest::PressKey(88); });
    RunViewer(TopicLine(0));
    EXPECT_EQ(1, g_app.exitRequested);
    // The key, 88 for X, is pressed at frame 30, so the run must be over before frame 35.
    EXPECT_LT(driver.Frames(), kSettled + 5);
}

}  // namespace

namespace {

// The reader's own words, then which article of which topic and why.
TEST_F(ViewerTest, AnArticleThatCannotBeLoadedIsNamedWithItsTopicAndReason) {
    const struct {
        const char* file;
        const char* bytes;  // null: no such file
        const char* said;
    } cases[] = {
        {"gone.aua", nullptr,
         "Can't load text!\nArticle 'gone.aua' of topic 'news': not found beside vork.cfg, in data/ or in "
         "the "
         "data file."},
        {"short.scr", "abc",
         "Can't load text!\nArticle 'short.scr' of topic 'news': a file of text screens holds whole screens "
         "of "
         "4000 bytes, and this one has 3."},
    };
    for (const auto& c : cases) {
        g_app.fatalErrorShown = 0;
        // Changes the first article's file name in the loaded configuration only. The first case
        // leaves the file out; the second writes three bytes, far short of one screen.
        std::snprintf(g_config.lines[1].key, sizeof g_config.lines[1].key, "%s", c.file);
        if (c.bytes) WriteFile(dir_ / c.file, c.bytes);
        vtest::FrameDriver driver;
        ::testing::internal::CaptureStderr();
        RunViewer(TopicLine(0));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find(c.said)) << err;
    }
}

}  // namespace
