#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_state.h"
#include "app/settings.h"
#include "data/archive.h"
#include "platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vork-settings-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        // Keeps stored passwords of these fixtures out of the process-wide password.
        setenv("VORK_ARCHIVE_PASSWORD", "", 1);
        g_app.showSetup = 7;
        g_app.colorDepth = 7;
        g_app.windowed = 7;
        g_app.soundSetting = 1;
    }
    void TearDown() override {
        unsetenv("VORK_ARCHIVE_PASSWORD");
        chmod(root_.c_str(), 0700);
        fs::remove_all(root_);
    }
    void WriteFile(const std::string& text) {
        fs::create_directories(root_ / "vork");
        std::ofstream(root_ / "vork" / "settings") << text;
    }
    fs::path root_;
};

TEST_F(SettingsTest, FirstStartGivesDefaults) {
    g_app.soundSetting = 1;
    LoadSettings();
    EXPECT_EQ(g_app.showSetup, 1);
    EXPECT_EQ(g_app.colorDepth, 32);
    EXPECT_EQ(g_app.windowed, 0);
    EXPECT_EQ(g_app.soundSetting, 1);
}

TEST_F(SettingsTest, StoredValuesAreReadAndBadLinesIgnored) {
    WriteFile("Show setup=0\ngarbage line\nbpp=16\nwindowed=abc\n=5\nsound=0\n");
    LoadSettings();
    EXPECT_EQ(g_app.showSetup, 0);
    EXPECT_EQ(g_app.colorDepth, 16);
    EXPECT_EQ(g_app.windowed, 0);  // unreadable value keeps the default
    EXPECT_EQ(g_app.soundSetting, 0);
}

TEST_F(SettingsTest, UnknownDepthPassesOnUnchanged) {
    WriteFile("bpp=15\n");
    LoadSettings();
    EXPECT_EQ(g_app.colorDepth, 15);
}

TEST_F(SettingsTest, SaveRoundTripsAtomicallyAndPrivately) {
    WriteFile("archive password=secret\nbpp=16\n");
    g_app.showSetup = 0;
    g_app.colorDepth = 24;
    g_app.windowed = 1;
    g_app.soundSetting = 0;
    ASSERT_EQ(SaveSettings(), 1);

    g_app.showSetup = g_app.colorDepth = g_app.windowed = g_app.soundSetting = 9;
    LoadSettings();
    EXPECT_EQ(g_app.showSetup, 0);
    EXPECT_EQ(g_app.colorDepth, 24);
    EXPECT_EQ(g_app.windowed, 1);
    EXPECT_EQ(g_app.soundSetting, 0);

    SettingsValues values;
    ASSERT_EQ(ReadSettingsFile(values), 1);
    ASSERT_GE(values.size(), 5u);
    EXPECT_EQ(values[0].first, "Show setup");
    EXPECT_EQ(values[1].first, "bpp");
    EXPECT_EQ(values[2].first, "windowed");
    EXPECT_EQ(values[3].first, "sound");
    EXPECT_EQ(values[4], (std::pair<std::string, std::string>("archive password", "secret")));

    struct stat st;
    ASSERT_EQ(stat((root_ / "vork" / "settings").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry : fs::directory_iterator(root_ / "vork"))
        EXPECT_EQ(entry.path().filename(), "settings");  // no temporary file left behind
}

TEST_F(SettingsTest, LeftoverTemporaryFileNeitherWidensNorRedirectsTheWrite) {
    fs::create_directories(root_ / "vork");
    const fs::path temp = root_ / "vork" / ("settings.tmp." + std::to_string(getpid()));
    const fs::path elsewhere = root_ / "elsewhere";
    for (bool link : {false, true}) {
        fs::remove(temp);
        std::ofstream(elsewhere) << "untouched";
        if (link) {
            fs::create_symlink(elsewhere, temp);
        } else {
            std::ofstream(temp) << "old";
            chmod(temp.c_str(), 0644);
        }
        ASSERT_EQ(SaveSettings(), 1) << link;
        struct stat st;
        ASSERT_EQ(lstat((root_ / "vork" / "settings").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << link;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << link;
        std::ifstream in(elsewhere);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "untouched") << link;
    }
}

TEST_F(SettingsTest, UnwritableFolderStoresNothingButKeepsChoices) {
    // A read-only folder stops a normal user; nothing can be made under /proc, even by root.
    chmod(root_.c_str(), 0500);
    if (geteuid() == 0) setenv("XDG_CONFIG_HOME", "/proc/vork-settings-test", 1);
    g_app.colorDepth = 16;
    EXPECT_EQ(SaveSettings(), 0);
    EXPECT_EQ(g_app.colorDepth, 16);
    EXPECT_FALSE(fs::exists(root_ / "vork" / "settings"));
}

TEST_F(SettingsTest, FolderBlockedByAFileStoresNothing) {
    std::ofstream(root_ / "vork") << "not a folder";
    g_app.colorDepth = 16;
    EXPECT_EQ(SaveSettings(), 0);
    EXPECT_EQ(g_app.colorDepth, 16);
}

TEST_F(SettingsTest, StoredArchivePasswordComesAfterTheEnvironment) {
    if (ArchivePasswordIsSet()) GTEST_SKIP() << "a password was set earlier in this process";
    WriteFile("archive password=secret\n");
    setenv("VORK_ARCHIVE_PASSWORD", "from-env", 1);
    LoadSettings();
    EXPECT_EQ(ArchivePasswordIsSet(), 0);  // the variable will supply it
    unsetenv("VORK_ARCHIVE_PASSWORD");
    LoadSettings();
    EXPECT_EQ(ArchivePasswordIsSet(), 1);
}

}  // namespace
