// F12 where there is no pictures folder or it cannot be written: the message says why and
// where, on the screen and on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "core/app_state.h"
#include "display/main_window.h"
#include "screens/message.h"
#include "test_support.h"
#include "text/font.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotFailureTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        g_app.messageBuf.assign(640 * 480, 0);
        ASSERT_TRUE(InitTextEngine());
        ASSERT_TRUE(vtest::OpenTestDisplay());
        std::vector<uint32_t> frame(640 * 480, 0x00336699);
        PresentFrame(frame.data(), 640 * 480);
    }
    void TearDown() override {
        DoneTextEngine();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        vtest::HeadlessTest::TearDown();
    }
    // The reason below "Screenshot not saved", also found on standard error.
    std::string Fail() {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ("", TakeScreenshot());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ("Screenshot not saved", g_message.text[0]);
        EXPECT_NE(std::string::npos, err.find(std::string("Screenshot not saved: ") + g_message.text[1]))
            << err;
        return g_message.text[1];
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ScreenshotFailureTest, WithoutAHomeTheMessageSaysSo) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) unsetenv(name);
    EXPECT_EQ("no pictures folder: HOME is not set", Fail());
}

TEST_F(ScreenshotFailureTest, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
    // Read-only for a normal user; under /proc nothing can be made, even by root.
    const fs::path root = fs::temp_directory_path() / vtest::ScratchFolderName("vork-shots-ro");
    fs::create_directories(root);
    chmod(root.c_str(), 0500);
    const std::string pictures = geteuid() == 0 ? std::string("/proc/vork-shots-test") : root.string();
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const std::string why = Fail();
    chmod(root.c_str(), 0700);
    fs::remove_all(root);
    EXPECT_EQ(0u, why.find(pictures + "/Vork: ")) << why;
    EXPECT_GT(why.size(), pictures.size() + 7);
}

}  // namespace
