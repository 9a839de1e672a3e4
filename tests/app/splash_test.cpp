#include "app/splash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "data/image_encode.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A 24-bit BMP of w x h pixels in one colour.
void WriteBmp(const fs::path& path, int w, int h, uint32_t colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
    std::vector<unsigned char> bytes;
    EncodeBMP(pixels.data(), w, h, &bytes);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class SplashTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        old_ = fs::current_path();
        dir_ = vtest::MakeScratchFolder("vork-splash");
        fs::current_path(dir_);
        g_config.splashFile[0] = 0;
        g_config.splashPause = 5;
    }
    void TearDown() override {
        CloseSplash();
        fs::current_path(old_);
        fs::remove_all(dir_);
        vtest::HeadlessTest::TearDown();
    }
    fs::path old_, dir_;
};

TEST_F(SplashTest, MissingPictureIsFatal) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowSplash(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("No splash pic defined in vork.cfg or file not found!\nvork.cfg has no line '!splash "
                       "file NAME'."),
              std::string::npos)
        << err;
    EXPECT_EQ(SplashShown(), 0);

    std::strcpy(g_config.splashFile, "missing.bmp");
    g_app.fatalErrorShown = 0;  // each fault of a run is told once: this one anew
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowSplash(), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("'missing.bmp' (!splash file) is not found."), std::string::npos) << err;
}

TEST_F(SplashTest, PictureFromTheIssueIsShownAndClosed) {
    WriteBmp(dir_ / "splash.bmp", 32, 16, 0x336699);
    std::strcpy(g_config.splashFile, "SPLASH.BMP");  // names from Windows, any case
    ASSERT_EQ(ShowSplash(), 1);
    EXPECT_EQ(SplashShown(), 1);
    SetSplashProgress(3, 10);
    CloseSplash();
    EXPECT_EQ(SplashShown(), 0);
}

struct PauseCase {
    int pauseSeconds;
    int loadingMs;       // time loading took before the wait starts
    int expectedFrames;  // PumpMessages calls at 20 ms each
};

TEST_F(SplashTest, PauseCountsFromBeforeLoading) {
    const PauseCase cases[] = {
        {0, 0, 0},      // pause 0: the display opens as soon as loading ends
        {2, 0, 100},    // two seconds of 50 ticks
        {2, 1500, 25},  // loading took 1.5 s of the 2
        {2, 3000, 0},   // loading took longer: no extra wait
    };
    for (const PauseCase& c : cases) {
        g_config.splashPause = c.pauseSeconds;
        int start = GetTicks();
        vtest::AdvanceClock(c.loadingMs);
        vtest::FrameDriver driver(20);
        WaitOutSplash(start);
        EXPECT_EQ(driver.Frames(), c.expectedFrames)
            << "pause " << c.pauseSeconds << " loading " << c.loadingMs;
    }
}

TEST_F(SplashTest, TheLongestPauseOfTheConfigurationWaitsWithoutOverflowing) {
    g_config.count = 0;
    ConfigLine& line = g_config.lines[g_config.count++];
    snprintf(line.section, sizeof line.section, "!splash");
    snprintf(line.key, sizeof line.key, "pause");
    snprintf(line.value, sizeof line.value, "2147483647");
    ApplyConfig();
    vtest::FrameDriver driver(20);
    driver.At(50, [] { g_app.windowClosed = 1; });
    WaitOutSplash(GetTicks());
    // Still waiting when the window closed: the wait did not wrap to nothing.
    EXPECT_EQ(50, driver.Frames());
}

}  // namespace
