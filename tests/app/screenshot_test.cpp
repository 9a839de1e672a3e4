#include "app/screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/portable.h"
#include "core/app_state.h"
#include "core/input.h"
#include "display/main_window.h"
#include "platform/user_folders.h"
#include "screens/message.h"
#include "test_support.h"
#include "text/font.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
#ifdef _WIN32
        // The shell's Pictures folder cannot be moved for a test: the shots already there
        // are kept, and only the new ones are looked at and removed.
        pictures_ = fs::u8path(UserFolder(USER_PICTURES));
        before_ = Shots();
#else
        pictures_ = fs::temp_directory_path() / vtest::ScratchFolderName("vork-shots");
        fs::remove_all(pictures_);
        setenv("XDG_PICTURES_DIR", pictures_.string().c_str(), 1);
#endif
        g_app.messageBuf.assign(640 * 480, 0);
        ASSERT_TRUE(InitTextEngine());  // the message is written with the fonts
    }
    void TearDown() override {
        DoneTextEngine();
#ifdef _WIN32
        for (const auto& shot : Shots()) fs::remove(shot);
#else
        unsetenv("XDG_PICTURES_DIR");
        fs::remove_all(pictures_);
#endif
        vtest::HeadlessTest::TearDown();
    }
    std::vector<fs::path> Shots() {
        std::vector<fs::path> shots;
        if (fs::exists(pictures_ / "Vork"))
            for (const auto& e : fs::directory_iterator(pictures_ / "Vork"))
                if (std::find(before_.begin(), before_.end(), e.path()) == before_.end())
                    shots.push_back(e.path());
        return shots;
    }
    fs::path pictures_;
    std::vector<fs::path> before_;  // shots that were there before the test
};

TEST_F(ScreenshotTest, F12WritesTheFrameOnScreenAsAPngAndSaysWhere) {
    ASSERT_TRUE(vtest::OpenTestDisplay());
    vtest::Pump();
    std::vector<uint32_t> frame(640 * 480, 0x00336699);
    PresentFrame(frame.data(), 640 * 480);
    vtest::PressKey(kScreenshotKey);
    vtest::Pump();
    EXPECT_EQ(g_input.lastKey, 0u) << "the screens never see the screenshot key";
    std::vector<fs::path> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    std::ifstream in(shots[0], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));  // 640 x 480
    EXPECT_EQ(g_message.messageKind, MESSAGE_TEXT);
    EXPECT_NE(g_message.messageStart, 0);
    int lit = 0;
    for (uint32_t p : g_app.messageBuf) lit += p != 0;
    EXPECT_GT(lit, 0) << "the message layer holds the text";

    // A second one in the same second gets a name of its own.
    EXPECT_FALSE(TakeScreenshot().empty());
    EXPECT_EQ(Shots().size(), 2u);
}

TEST_F(ScreenshotTest, NothingOnScreenNothingWritten) {
    EXPECT_EQ(TakeScreenshot(), "");
    // After the window is gone the last frame may be freed already: it is not read.
    ASSERT_TRUE(vtest::OpenTestDisplay());
    std::vector<uint32_t> frame(640 * 480, 0x00336699);
    PresentFrame(frame.data(), 640 * 480);
    DestroyMainWindow();
    EXPECT_EQ(TakeScreenshot(), "");
    EXPECT_TRUE(Shots().empty());
}

TEST(ScreenshotNames, DateTimeAndNumber) {
    EXPECT_EQ(ScreenshotName(2026, 12, 18, 9, 5, 7, 1), "vork-20261218-090507.png");
    EXPECT_EQ(ScreenshotName(2026, 1, 2, 23, 59, 59, 3), "vork-20260102-235959-3.png");
}

}  // namespace
