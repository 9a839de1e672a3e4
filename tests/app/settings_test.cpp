/*
 * Checks how the choices in g_app travel to the settings file and back, and what odd files, failed
 * writes and killed saves leave behind. SettingsTest points both folder variables at a scratch
 * folder, so LoadSettings and SaveSettings work on root_/vork/settings. A test plants a file or
 * sets g_app, runs one of the two, then looks at g_app, the file or standard error.
 * WindowMemoryTest adds a headless display and follows the window's size and mode through the same
 * file. g_app and the environment outlive a test, so both fixtures set what they need before it
 * runs.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/portable.h"
#include "core/app_state.h"
#include "data/archive.h"
#include "display/main_window.h"
#include "inject.h"
#include "platform/atomic_file.h"
#include "platform/settings_store.h"
#include "platform/window.h"
#include "platform_seams.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = vtest::MakeScratchFolder("vork-settings");
        // The settings folder is XDG_CONFIG_HOME/vork, or %APPDATA%\\vork on Windows.
        setenv("XDG_CONFIG_HOME", root_.string().c_str(), 1);
        setenv("APPDATA", root_.string().c_str(), 1);
        // A message must never wait for an answer here.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Keeps stored passwords of these fixtures out of the process-wide password.
        setenv("VORK_ARCHIVE_PASSWORD", "", 1);
        // 7 is no value that a test expects, so a field that LoadSettings failed to write shows up
        // at once. Sound starts at 1 instead, so a 0 after a load must come from the file.
        g_app.showSetup = 7;
        g_app.colorDepth = 7;
        g_app.windowed = 7;
        g_app.soundSetting = 1;
    }
    void TearDown() override {
        // A test that stops early at an ASSERT can leave the write fault set; it is cleared here
        // so that it does not reach the next test.
        SetWriteFault(-1, 0);
        unsetenv("VORK_ARCHIVE_PASSWORD");
#ifndef _WIN32
        // One test makes the folder read-only. A normal user could not remove what lies in it
        // until the write right is back.
        chmod(root_.c_str(), 0700);
#endif
        fs::remove_all(root_);
    }
    // Writes the text as it stands, past SaveSettings, so a test can plant malformed lines. An
    // existing file is replaced, and the stream closes at the end of the statement, so the text is
    // on file before the next load.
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
    // Three kinds of bad line: one without '=', one whose value is no number, one with an empty
    // name. The good sound line comes last to show that reading goes on after them.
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
    // The password is no field that this test sets in g_app. It is planted to show that a save
    // carries over lines it finds in the file beside the four choices.
    WriteFile("archive password=secret\nbpp=16\n");
    g_app.showSetup = 0;
    g_app.colorDepth = 24;
    g_app.windowed = 1;
    g_app.soundSetting = 0;
    ASSERT_EQ(SaveSettings(), 1);

    // Wipes the fields with a value that was not saved, so the numbers below can come from the
    // file alone.
    g_app.showSetup = g_app.colorDepth = g_app.windowed = g_app.soundSetting = 9;
    LoadSettings();
    EXPECT_EQ(g_app.showSetup, 0);
    EXPECT_EQ(g_app.colorDepth, 24);
    EXPECT_EQ(g_app.windowed, 1);
    EXPECT_EQ(g_app.soundSetting, 0);

    SettingsValues values;
    ASSERT_EQ(ReadSettingsFile(values), 1);
    // Guards the indexes 0 to 4 below; further entries are allowed.
    ASSERT_GE(values.size(), 5u);
    EXPECT_EQ(values[0].first, "Show setup");
    EXPECT_EQ(values[1].first, "bpp");
    EXPECT_EQ(values[2].first, "windowed");
    EXPECT_EQ(values[3].first, "sound");
    // The password line was first in the planted file and is now fifth: the four choices are
    // written first, in fixed order, and the kept line follows.
    EXPECT_EQ(values[4], (std::pair<std::string, std::string>("archive password", "secret")));

#ifndef _WIN32  // on Windows the file has the user's private folder's rights
    struct stat st;
    ASSERT_EQ(stat((root_ / "vork" / "settings").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    for (const auto& entry : fs::directory_iterator(root_ / "vork"))
        EXPECT_EQ(entry.path().filename(), "settings");  // no temporary file left behind
}

TEST_F(SettingsTest, LeftoverTemporaryFileNeitherWidensNorRedirectsTheWrite) {
    fs::create_directories(root_ / "vork");
    // The name carries the process number, so this is the temporary file that a save by this very
    // process would use.
    const fs::path temp = root_ / "vork" / ("settings.tmp." + std::to_string(getpid()));
    const fs::path elsewhere = root_ / "elsewhere";
    // The first pass plants a plain file that others may read, the second a link to another file.
    // Removing temp takes away the link itself, not the file it names.
    for (bool link : {false, true}) {
        fs::remove(temp);
        std::ofstream(elsewhere) << "untouched";
        if (link) {
            if (!vtest::MakeSymlink(elsewhere.string(), temp.string())) continue;  // no links here (Wine)
        } else {
            std::ofstream(temp) << "old";
            // If the save wrote into this file and renamed it, the settings would end up with mode
            // 0644 and fail the 0600 check below.
            fs::permissions(temp, fs::perms(0644));
        }
        ASSERT_EQ(SaveSettings(), 1) << link;
        // symlink_status does not follow links, so a planted link renamed into place would be seen
        // as a link here, not as the file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root_ / "vork" / "settings"))) << link;
#ifndef _WIN32
        struct stat st;
        ASSERT_EQ(stat((root_ / "vork" / "settings").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << link;
#endif
        std::ifstream in(elsewhere);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "untouched") << link;
    }
}

TEST_F(SettingsTest, UnwritableFolderStoresNothingButKeepsChoices) {
#ifdef _WIN32
    // A folder on a drive that does not exist cannot be made.
    setenv("APPDATA", "Q:\\no-such-drive", 1);
#else
    // A read-only folder stops a normal user; nothing can be made under /proc, even by root.
    chmod(root_.c_str(), 0500);
    if (geteuid() == 0) setenv("XDG_CONFIG_HOME", "/proc/vork-settings-test", 1);
#endif
    g_app.colorDepth = 16;
    EXPECT_EQ(SaveSettings(), 0);
    EXPECT_EQ(g_app.colorDepth, 16);
    // Mode 0500 still lets the owner search the folder, so this check can look inside it.
    EXPECT_FALSE(fs::exists(root_ / "vork" / "settings"));
}

TEST_F(SettingsTest, FolderBlockedByAFileStoresNothing) {
    // A plain file holds the name that the folder needs, so the folder cannot be made, whatever
    // rights the user has.
    std::ofstream(root_ / "vork") << "not a folder";
    g_app.colorDepth = 16;
    EXPECT_EQ(SaveSettings(), 0);
    EXPECT_EQ(g_app.colorDepth, 16);
}

// Opening a FIFO for reading can wait for a writer without end, and /dev/zero has no last byte, so
// a load that simply opened and read would hang the test. The link to /dev/zero is judged by what
// it points to, which is why its reason is the same as the FIFO's.
TEST_F(SettingsTest, HostileSettingsFilesAreNeitherWaitedOnNorReadWithoutEnd) {
    const fs::path file = root_ / "vork" / "settings";
    const struct {
        const char* kind;
        const char* reason;
    } cases[] = {{"fifo", "not a regular file"},
                 {"zero", "not a regular file"},
                 {"folder", "not a regular file"},
                 {"big", "larger than 64 KB"}};
    for (const auto& c : cases) {
        // The previous case left an object under the same name, and mkfifo and create_symlink fail
        // on a name that exists.
        fs::remove_all(root_ / "vork");
        fs::create_directories(root_ / "vork");
        const std::string kind = c.kind;
#ifdef _WIN32
        // No FIFOs or /dev/zero on Windows: the folder and the size cap are tried there.
        if (kind == "fifo" || kind == "zero") continue;
#else
        if (kind == "fifo") {
            ASSERT_EQ(0, mkfifo(file.c_str(), 0600));
        }
        if (kind == "zero") fs::create_symlink("/dev/zero", file);
#endif
        if (kind == "folder") fs::create_directory(file);
        // 7 + 71680 + 1 = 71688 bytes, above the cap of 65536. The valid bpp=16 stands at the very
        // start, so the expected 32 shows that nothing is taken from the part below the cap.
        if (kind == "big") WriteFile("bpp=16\n" + std::string(70 * 1024, '#') + "\n");
        g_app.colorDepth = 7;
        testing::internal::CaptureStderr();
        LoadSettings();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(32, g_app.colorDepth) << kind;
        EXPECT_EQ(
            "vork: the settings file " + file.string() + " is " + c.reason + "; the defaults are used\n", err)
            << kind;
    }
}

TEST_F(SettingsTest, AKilledSaveKeepsTheOldFileAndTheNextSaveRemovesItsTemporary) {
    WriteFile("bpp=16\narchive password=secret\n");
    // Closed again at once: Windows replaces no file that is open.
    const auto read = [file = root_ / "vork" / "settings"] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string old = read();
    // The save runs in a child process that dies in mid-write. Its process number comes back, and
    // with it the name of the temporary file it left.
    const int child = vtest::KilledDuringWrite(20, [] { SaveSettings(); });
    ASSERT_GT(child, 0);
    EXPECT_EQ(old, read());
    const fs::path leftover = root_ / "vork" / ("settings.tmp." + std::to_string(child));
    ASSERT_TRUE(fs::exists(leftover));

    // This process has another number than the child, so its own temporary file has another name.
    // The leftover can go only if the save looks for those of other processes too.
    ASSERT_EQ(SaveSettings(), 1);
    EXPECT_FALSE(fs::exists(leftover));
    for (const auto& entry : fs::directory_iterator(root_ / "vork"))
        EXPECT_EQ(entry.path().filename(), "settings");
}

TEST_F(SettingsTest, SettingsThatCannotBeStoredAreSaidAndTheRunGoesOn) {
    WriteFile("bpp=16\n");
    // The message is split around the system's reason: head ends with "(" and tail begins with
    // ")", so the reason stands between them.
    const std::string tail = ").\nThis run uses them; the next start will not.\n";
    // A full disk: the old file stays as it was.
    SetWriteFault(10, 0);
    g_app.colorDepth = 24;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveSettings(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string head =
        "Vork: The settings could not be stored in " + (root_ / "vork" / "settings").string() + " (";
#ifdef _WIN32
    // The words for a full disk are the system's own.
    EXPECT_EQ(0u, said.rfind(head, 0)) << said;
    EXPECT_TRUE(said.size() > head.size() + tail.size() && said.ends_with(tail)) << said;
#else
    EXPECT_EQ(head + "No space left on device" + tail, said);
#endif
    SetWriteFault(-1, 0);
    // The failed save leaves 24 in memory for this run, while the load below finds the old 16
    // still in the file.
    EXPECT_EQ(g_app.colorDepth, 24);
    LoadSettings();
    EXPECT_EQ(g_app.colorDepth, 16);

    // A folder that cannot be made.
    std::ofstream(root_ / "blocker") << "a file";
    // The settings folder would have to lie inside a plain file, so making it fails before a
    // temporary file is written.
    setenv("XDG_CONFIG_HOME", (root_ / "blocker").string().c_str(), 1);
    setenv("APPDATA", (root_ / "blocker").string().c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveSettings(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 matches at the start alone, so this tests a prefix and leaves the
    // system's reason at the end open.
    EXPECT_EQ(0u,
              err.rfind("Vork: The settings could not be stored in " +
                            (root_ / "blocker" / "vork" / "settings").string() + " (cannot make the folder: ",
                        0))
        << err;
}

TEST_F(SettingsTest, ASettingsFileLinkedToAFileElsewhereStaysALink) {
    // As a dotfiles folder keeps it: the file it names gets the new choices.
    fs::create_directories(root_ / "vork");
    fs::create_directories(root_ / "dotfiles");
    std::ofstream(root_ / "dotfiles" / "vork-settings") << "bpp=16\n";
    if (!vtest::MakeSymlink((root_ / "dotfiles" / "vork-settings").string(),
                            (root_ / "vork" / "settings").string()))
        GTEST_SKIP() << "this system makes no symbolic links";
    g_app.colorDepth = 24;
    ASSERT_EQ(SaveSettings(), 1);
    // A save that renamed its temporary file over the link would leave a plain file here. The load
    // then reads through the link, so the 24 proves that the file in dotfiles was written.
    EXPECT_TRUE(fs::is_symlink(root_ / "vork" / "settings"));
    g_app.colorDepth = 7;
    LoadSettings();
    EXPECT_EQ(g_app.colorDepth, 24);
}

TEST_F(SettingsTest, StoredArchivePasswordComesAfterTheEnvironment) {
    // The password belongs to the process: the second half of this test leaves one set, so a
    // repeat in the same process has to be skipped.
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

namespace {

class WindowMemoryTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        root_ = vtest::MakeScratchFolder("vork-window-memory");
        setenv("XDG_CONFIG_HOME", root_.string().c_str(), 1);
        setenv("APPDATA", root_.string().c_str(), 1);
        setenv("VORK_ARCHIVE_PASSWORD", "", 1);
    }
    void TearDown() override {
        unsetenv("VORK_ARCHIVE_PASSWORD");
        fs::remove_all(root_);
        vtest::HeadlessTest::TearDown();
    }
    // Reads the file anew on each call, so it shows what is stored now, not what was loaded. A
    // missing key and an empty value both give "".
    std::string Stored(const char* name) {
        SettingsValues values;
        ReadSettingsFile(values);
        for (const auto& [key, value] : values)
            if (key == name) return value;
        return "";
    }
    fs::path root_;
};

TEST_F(WindowMemoryTest, TheNextRunOpensTheWindowWhereTheLastLeftIt) {
    // The mode is stored as 0 so that the 1 found below must have been written by
    // StoreWindowState.
    ASSERT_EQ(1, WriteSettingsFile({{"Show setup", "0"}, {"bpp", "32"}, {"windowed", "0"}, {"sound", "1"}}));
    ASSERT_TRUE(vtest::OpenTestDisplay());
    ResizeWindow(700, 500);
    vtest::Pump();
    StoreWindowState(0);
    EXPECT_EQ(Stored("window width"), "700");
    EXPECT_EQ(Stored("window height"), "500");
    EXPECT_EQ(Stored("windowed"), "1");  // the run ended in a window
    EXPECT_EQ(Stored("bpp"), "32");      // the dialog's other choices stay

    // A run whose mode came from the command line leaves the stored mode alone.
    ASSERT_EQ(1, WriteSettingsFile({{"windowed", "0"}, {"window width", "1"}}));
    // The planted width of 1 is replaced by 700 while the mode stays 0: the argument holds back
    // the mode, not the size.
    StoreWindowState(1);
    EXPECT_EQ(Stored("windowed"), "0");
    EXPECT_EQ(Stored("window width"), "700");
    DestroyMainWindow();
    vtest::Pump();

    // Read back, the placement sizes the next window; one off every screen is not taken.
    StoreWindowState(0);  // no window: nothing changes
    LoadSettings();
    WindowPlacement place;
    ASSERT_TRUE(StoredWindowPlacement(&place));
    EXPECT_EQ(place.width, 700);
    EXPECT_EQ(place.height, 500);
    // At 10, 20 a window of 600 x 400 ends at 610, 420 and fits the desktop. The x of 5000 lies
    // beyond its right edge, and 3000 x 2000 exceeds it both ways. A refused placement leaves the
    // 640 x 480 given to WindowCreate.
    const struct {
        WindowPlacement asked;
        int width, height;
    } cases[] = {
        {{10, 20, 600, 400, 0}, 600, 400},    // on the headless 1024 x 768 desktop
        {{5000, 20, 600, 400, 0}, 640, 480},  // off every screen: the size asked for
        {{10, 20, 3000, 2000, 0}, 640, 480},  // larger than the screen
    };
    for (const auto& c : cases) {
        // Has to come before WindowCreate, which uses the placement; the window is destroyed at
        // the end of the pass so that the next case opens a new one.
        PlaceNextWindow(c.asked);
        ASSERT_TRUE(WindowCreate("Vork", 640, 480, 0));
        int w = 0, h = 0;
        WindowClientSize(&w, &h);
        EXPECT_EQ(w, c.width) << c.asked.x;
        EXPECT_EQ(h, c.height) << c.asked.x;
        WindowDestroy();
    }
}

}  // namespace
