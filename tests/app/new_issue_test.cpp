// vorktool new makes an issue that vorktool check passes without a word and that the whole
// program reads headless from the splash through the menu and the article to the outro.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/app_state.h"
#include "data/cr_container.h"
#include "data/image_encode.h"
#include "inject.h"
#include "new_issue_fixture.h"
#include "platform/settings_store.h"
#include "screens/dev_preview.h"
#include "screens/menu.h"
#include "screens/message.h"
#include "screens/viewer.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The outro's look with a border of 50: black bars above and below a band with a picture.
bool LooksLikeTheOutro() {
    // The size is checked first because the row limits and the indexing below hold only for
    // 640x480.
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!vtest::ReadShownFrame(px, w, h) || w != 640 || h != 480) return false;
    int lit = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The top byte is masked off, since only the three colour channels decide whether a
            // pixel is black.
            bool black = (px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF) == 0;
            // One lit pixel in either bar of 50 rows is enough to reject the frame.
            if ((y < 50 || y >= 430) && !black) return false;
            if (y >= 50 && y < 430 && !black) ++lit;
        }
    // The band is 480 - 2 * 50 = 380 rows high, and more than a tenth of it, 24320 pixels, must be
    // lit, so an all black frame does not count.
    return lit > 640 * 380 / 10;
}

// The whole program runs inside VorkMain, which returns only when the reader has left. The steps
// are therefore registered beforehand by frame number, and they store what they see for checks
// made after the run.
TEST_F(NewIssueTest, CheckedCleanAndReadFromTheSplashToTheOutro) {
    // The folder must not exist or must be empty at this point; SetUp has removed any leftover of
    // it.
    ASSERT_EQ(0, Tool("new \"" + dir_.string() + "\" --title \"First Light\"")) << out_;
    for (const char* file :
         {"src/vork.cfg", "src/hello.aua", "src/_full.jpg", "src/_help1.jpg", "src/_help2.jpg",
          "src/_topbar.jpg", "src/_help_ov.jpg", "src/_clkfont.bmp", "src/outro.3ds", "src/outro.3vs",
          "src/tune.mod", "src/page.wav", "data/vork.dat"})
        EXPECT_TRUE(fs::is_regular_file(dir_ / file)) << file;
    ASSERT_EQ(0, Tool("check \"" + dir_.string() + "\"")) << out_;
    EXPECT_EQ("0 error(s), 0 warning(s)\n", out_);
    // A second new into the same folder would overwrite the maker's work: refused.
    EXPECT_EQ(1, Tool("new \"" + dir_.string() + "\""));
    EXPECT_NE(out_.find("is not empty"), std::string::npos) << out_;

    // Written before VorkMain starts, so that the run begins with these settings.
    ASSERT_EQ(1, WriteSettingsFile({{"Show setup", "0"}, {"bpp", "32"}, {"windowed", "1"}, {"sound", "1"}}));
    // No step stores -1 here, so a step that was never reached fails its check below.
    int topics = -1, pages = -1, pageAfterRight = -1, outroFrames = 0;
    bool left = false;
    int rc = -1;
    {
        vtest::FrameDriver driver(50, 4000);
        driver.At(200, [&] {
            // Read before the key is sent, as Enter leaves the menu for the article.
            topics = g_menu.topicCount;
            vtest::PressKey(13);  // the one topic
        });
        driver.At(240, [&] {
            pages = g_viewer.pageCount;
            vtest::PressKey(39);
        });
        driver.At(270, [&] {
            // Pages count from 0, so after one step to the right the second page is 1.
            pageAfterRight = g_viewer.shownPage;
            vtest::PressKey(27);
        });
        driver.At(300, [&] {
            vtest::PressKey(27);  // leave the menu: the outro plays and ends by itself
            left = true;
        });
        // Frames count only once the menu has been left, so an earlier screen with a similar look
        // cannot pass for the outro.
        driver.EveryFrame([&] {
            if (left && LooksLikeTheOutro()) ++outroFrames;
        });
        // The arguments are writable arrays because argv takes char*, not const char*. The string
        // behind the issue's path must outlive the call, as argv only points into it.
        char arg0[] = "vork", arg1[] = "--issue";
        std::string issue = dir_.string();
        char* argv[] = {arg0, arg1, issue.data(), nullptr};
        rc = VorkMain(3, argv);
        // 4000 is the driver's frame limit; reaching it means the program did not finish on its
        // own.
        EXPECT_LT(driver.Frames(), 4000) << "the outro did not end by itself";
    }
    EXPECT_EQ(0, rc);
    EXPECT_EQ(1, topics);
    EXPECT_EQ(2, pages);
    EXPECT_EQ(1, pageAfterRight);
    EXPECT_GT(outroFrames, 20) << "no frame of the outro's scene was shown";
}

// Each step checks the effect of the last save and then saves the next change, and the frames
// between give the preview time to notice it. Moving a step or its frame number therefore shifts
// what the next one sees.
TEST_F(NewIssueTest, ThePreviewShowsSavedChangesAndKeepsTheLastGoodPageOverAnError) {
    ASSERT_EQ(0, Tool("new \"" + dir_.string() + "\"")) << out_;
    fs::remove(dir_ / "data" / "vork.dat");  // the preview reads the source folder as it is
    const fs::path src = dir_ / "src";
    std::string config;
    {
        // The text is kept so that a later step can add a topic to it and leave the rest of the
        // configuration as vorktool wrote it.
        std::ifstream in(src / "vork.cfg", std::ios::binary);
        config.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(1, WriteSettingsFile({{"Show setup", "0"}, {"bpp", "32"}, {"windowed", "1"}, {"sound", "0"}}));
    int openedPage = -1, topicsAfter = -1, pagesKept = -1, pagesFixed = -1;
    bool overlayShown = false, overlayGone = false;
    std::string overlayLine, layoutLine;
    uint32_t backgroundBefore = 0, backgroundAfter = 0;
    int rc = -1;
    {
        vtest::FrameDriver driver(50, 3000);
        // No splash or title pauses, and straight into the second page of the article.
        driver.At(30, [&] {
            // The "/2" at the end of the --article argument is the second page, which is 1 when
            // counted from 0.
            openedPage = g_viewer.shownPage;
            // The new issue has one topic, so this save should make it two.
            WriteText(src / "vork.cfg", config + "topic more More\nmore hello.aua Again\n");
        });
        driver.At(40, [&] {
            topicsAfter = g_menu.topicCount;
            // "A word " takes seven characters, so the unknown tag starts at column 8, the place
            // expected in the overlay: hello.aua:1:8.
            WriteText(src / "hello.aua", "A word <colour FF0000>red");
        });
        driver.At(50, [&] {
            overlayShown = DevOverlayShown() != 0;
            if (overlayShown) overlayLine = DevOverlayLines()[0];
            // The article on disk is broken by now, so two pages here means the viewer still holds
            // the earlier one.
            pagesKept = g_viewer.pageCount;
            // A layout error: the markup reads, the page cannot be drawn.
            WriteText(src / "hello.aua", "one\ntwo <image nowhere.jpg>");
        });
        driver.At(55, [&] {
            // The image tag stands in the second line after the four characters of "two ", hence
            // hello.aua:2:5.
            if (DevOverlayShown()) layoutLine = DevOverlayLines()[0];
            // Two page breaks make three pages, a count the earlier article did not have, so it
            // cannot be mistaken for the kept one.
            WriteText(src / "hello.aua", "one<newpage>two<newpage>three");
        });
        driver.At(60, [&] {
            overlayGone = !DevOverlayShown();
            pagesFixed = g_viewer.pageCount;
            // Taken before the new picture is saved, to have something to compare with.
            backgroundBefore = g_app.picFull->pixels[0];
            // A picture of the screens saved anew: the next redraw has it.
            std::vector<uint32_t> red(640 * 480, 0xC00000);
            std::vector<unsigned char> jpeg;
            // JPEG does not keep colours exactly, so the check after the run asks for a red
            // channel above 0xA0 and not for 0xC0 itself.
            EncodeJPEG(red.data(), 640, 480, 95, &jpeg);
            WriteText(src / "_full.jpg", std::string(jpeg.begin(), jpeg.end()));
        });
        driver.At(65, [&] {
            backgroundAfter = g_app.picFull->pixels[0];
            // The first Escape closes the article, and the one ten frames later leaves the menu
            // and so ends the run.
            vtest::PressKey(27);
        });
        driver.At(75, [] { vtest::PressKey(27); });
        char arg0[] = "vork", arg1[] = "--dev", arg2[] = "--issue", arg4[] = "--article",
             arg5[] = "START/1/2";
        // The issue given is the source folder itself, not the folder above it as in a normal run.
        std::string issue = src.string();
        char* argv[] = {arg0, arg1, arg2, issue.data(), arg4, arg5, nullptr};
        rc = VorkMain(6, argv);
        EXPECT_LT(driver.Frames(), 3000);
    }
    EXPECT_EQ(0, rc);
    EXPECT_EQ(1, openedPage);
    EXPECT_EQ(2, topicsAfter);
    EXPECT_TRUE(overlayShown);
    EXPECT_EQ("hello.aua:1:8: unknown tag 'colour'!", overlayLine);
    EXPECT_EQ(2, pagesKept) << "the last good article stays";
    EXPECT_EQ("hello.aua:2:5: Image: file 'nowhere.jpg' not found! (article 'hello.aua')", layoutLine);
    EXPECT_TRUE(overlayGone);
    EXPECT_EQ(3, pagesFixed);
    EXPECT_NE(backgroundBefore, backgroundAfter);
    EXPECT_GT((backgroundAfter >> 16) & 0xFF, 0xA0u) << std::hex << backgroundAfter;
}

// Drops a file that is no issue, then one that is. The first must only bring up a message; the
// second must end the current reading without the outro and start on the new folder.
TEST_F(NewIssueTest, AnIssueDroppedOntoTheWindowIsReadNext) {
    ASSERT_EQ(0, Tool("new \"" + (dir_ / "first").string() + "\"")) << out_;
    // The dropped issue has its vork.cfg but no data file: reading it ends at once, with a
    // message that names where it was read.
    fs::create_directories(dir_ / "second");
    std::ofstream(dir_ / "second" / "vork.cfg") << "topic a A\n";
    std::ofstream(dir_ / "notes.txt") << "not an issue";
    ASSERT_EQ(1, WriteSettingsFile({{"Show setup", "0"}, {"bpp", "32"}, {"windowed", "1"}, {"sound", "0"}}));
    std::string message;
    bool dropped = false;
    int outroFrames = 0;
    int rc = -1;
    // Capturing starts before the run because the error for the second issue is written while
    // VorkMain is still working.
    testing::internal::CaptureStderr();
    {
        vtest::FrameDriver driver(50, 4000);
        // Made outside the steps, so the strings are still alive when the steps run and pass their
        // c_str().
        const std::string notes = (dir_ / "notes.txt").string(), second = (dir_ / "second").string();
        driver.At(200, [&] { InjectDrop(notes.c_str()); });
        driver.At(203, [&] {
            // Any other kind of message stores an empty text, which then fails the comparison
            // after the run.
            message = g_message.messageKind == MESSAGE_TEXT ? g_message.text[0] : "";
            InjectDrop(second.c_str());
            dropped = true;
        });
        // Counts from the second drop on; a single frame of the outro would fail the test.
        driver.EveryFrame([&] {
            if (dropped && LooksLikeTheOutro()) ++outroFrames;
        });
        char arg0[] = "vork", arg1[] = "--issue";
        std::string issue = (dir_ / "first").string();
        char* argv[] = {arg0, arg1, issue.data(), nullptr};
        rc = VorkMain(3, argv);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "Not an issue:");
    // The second folder holds no data file, so the run ends with a failure code, which also shows
    // that the program went on to it.
    EXPECT_EQ(1, rc);
    // The temporary folder may be reached through a link, so the path is resolved before it is
    // looked for in the message.
    EXPECT_NE(err.find("vork.dat in " + fs::canonical(dir_ / "second").string() + "."), std::string::npos)
        << err;
    EXPECT_EQ(0, outroFrames) << "the outro played before the dropped issue";
}

}  // namespace

namespace {

// An article broken from the start still opens the preview's viewer, with the overlay and
// nothing else, and a topic that --article misnames is said once while the menu shows.
TEST_F(NewIssueTest, ThePreviewOpensOnABrokenArticleAndSaysWhenTheTopicIsMisnamed) {
    ASSERT_EQ(0, Tool("new \"" + dir_.string() + "\"")) << out_;
    const fs::path src = dir_ / "src";
    WriteText(src / "hello.aua", "<newpage oops");
    ASSERT_EQ(1, WriteSettingsFile({{"Show setup", "0"}, {"bpp", "32"}, {"windowed", "1"}, {"sound", "0"}}));
    const struct {
        const char* article;
        bool viewer;  // the viewer opens at once
        const char* stderrSays;
    } cases[] = {
        {"start", true, nullptr},
        {"nosuch", false, "vork --dev: --article: vork.cfg has no topic 'nosuch'; the menu is shown"},
    };
    for (const auto& c : cases) {
        // SetUp has started the headless state once, but each case runs the whole program, so it
        // is restarted to keep the first run's state out of the second.
        vtest::StopHeadless();
        vtest::StartHeadless();
        // The previous case repaired this file during its run, so it is broken again for each
        // case.
        WriteText(src / "hello.aua", "<newpage oops");
        bool overlay = false, inViewer = false;
        int pagesAfterFix = -1;
        std::string place;
        ::testing::internal::CaptureStderr();
        {
            vtest::FrameDriver driver(50, 2000);
            driver.At(20, [&] {
                overlay = DevOverlayShown() != 0;
                if (overlay) place = DevOverlayLines()[0];
                // Article 0 being shown is the sign that the viewer opened, although its text
                // could not be read.
                inViewer = g_viewer.shownArticle == 0;
                // One page break makes two pages, which shows that the viewer recovers from having
                // had no good article at all.
                WriteText(src / "hello.aua", "fixed<newpage>two");
            });
            driver.At(30, [&] {
                pagesAfterFix = g_viewer.pageCount;
                vtest::PressKey(27);
            });
            driver.At(40, [] { vtest::PressKey(27); });
            char arg0[] = "vork", arg1[] = "--dev", arg2[] = "--issue", arg4[] = "--article";
            // Copied into a string because argv needs writable text and the case holds a const
            // pointer.
            std::string issue = src.string(), article = c.article;
            char* argv[] = {arg0, arg1, arg2, issue.data(), arg4, article.data(), nullptr};
            EXPECT_EQ(0, VorkMain(6, argv)) << c.article;
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.viewer, inViewer) << c.article;
        if (c.viewer) {
            EXPECT_TRUE(overlay);
            // rfind from position 0 can match only at the very start, so this asks whether the
            // line begins with the text and ignores what follows.
            EXPECT_EQ(0u, place.rfind("hello.aua:1:1: Tag not closed", 0)) << place;
            EXPECT_EQ(2, pagesAfterFix);
        } else {
            // Reached only by the case that opens the menu; the other has a null pointer here,
            // which find must not be given.
            EXPECT_NE(err.find(c.stderrSays), std::string::npos) << err;
        }
    }
}

}  // namespace
