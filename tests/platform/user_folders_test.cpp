/*
 * Tests how a user's picture and document folders are found, how paths are shortened for messages,
 * and how folders and new files are made. The parsing test works on a string alone. The others
 * share a fixture that points the home and configuration variables into a scratch folder and puts
 * the old values back at the end, so that off Windows the lookup depends on the test and not on
 * the machine.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/portable.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(UserFolders, UserDirsFileValues) {
    // The pictures line starts with two spaces and ends in a carriage return; neither may hide the
    // key or reach the value. In the last line $HOMEx is another variable's name, so it must not
    // be read as $HOME followed by x.
    const std::string file =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "  XDG_PICTURES_DIR=\"/srv/pictures\"\r\n"
        "XDG_MUSIC_DIR=relative\n"
        "XDG_VIDEOS_DIR=\"Videos\"\n"
        "XDG_TEMPLATES_DIR=\"$HOMEx/t\"\n";
    const struct {
        const char* key;
        const char* want;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR", "/home/r/Dokumente"},
        {"XDG_PICTURES_DIR", "/srv/pictures"},
        {"XDG_MUSIC_DIR", ""},   // not in quotes
        {"XDG_VIDEOS_DIR", ""},  // neither $HOME nor absolute
        {"XDG_TEMPLATES_DIR", ""},
        {"XDG_DOWNLOAD_DIR", ""},
    };
    // An unusable value and a missing key both give an empty string.
    for (const auto& c : cases) EXPECT_EQ(UserDirsValue(file, c.key, "/home/r"), c.want) << c.key;
    // The last line wins, as when the shell reads the file.
    EXPECT_EQ(UserDirsValue("XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "XDG_PICTURES_DIR", "/h"),
              "/b");
}

class UserFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named by process and test: tests run side by side, and gtest's time-based seed may be
        // the same for two programs started in the same millisecond.
        root_ = vtest::MakeScratchFolder("vork-user-folders");
        fs::create_directories(root_ / "config");
        // The old values are read before the setenv calls below replace them.
        Keep("HOME");
        Keep("USERPROFILE");
        Keep("XDG_CONFIG_HOME");
        Keep("XDG_PICTURES_DIR");
        setenv("HOME", (root_ / "home").string().c_str(), 1);
        setenv("USERPROFILE", (root_ / "home").string().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").string().c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
    }
    void TearDown() override {
        for (const auto& [name, value] : kept_) {
            // A variable that was unset is removed again, since an empty value is not the same as
            // none.
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }
    void Keep(const char* name) {
        // getenv's pointer may go stale at the next setenv, so the text is copied, with a flag for
        // whether the variable existed.
        const char* v = std::getenv(name);
        kept_.push_back({name, {v != nullptr, v ? v : ""}});
    }
    fs::path root_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> kept_;
};

TEST_F(UserFolderTest, FileThenEnvironmentThenTheHomeFallback) {
    const std::string home = (root_ / "home").string();
#ifdef _WIN32
    // The shell's known folders, wherever the user moved them: the XDG names move nothing.
    const std::string pictures = UserFolder(USER_PICTURES);
    EXPECT_TRUE(fs::path(pictures).is_absolute()) << pictures;
    EXPECT_NE(pictures, UserFolder(USER_DOCUMENTS));
    setenv("XDG_PICTURES_DIR", "/from/env", 1);
    std::ofstream(root_ / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(UserFolder(USER_PICTURES), pictures);
#else
    EXPECT_EQ(UserFolder(USER_PICTURES), home + "/Pictures");
    EXPECT_EQ(UserFolder(USER_DOCUMENTS), home + "/Documents");
    setenv("XDG_PICTURES_DIR", "/from/env", 1);
    // The environment beats the home fallback, and the file written next beats the environment,
    // which is still set.
    EXPECT_EQ(UserFolder(USER_PICTURES), "/from/env");
    std::ofstream(root_ / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(UserFolder(USER_PICTURES), home + "/Bilder");
    EXPECT_EQ(ShortenedPath(home + "/Bilder/x.png"), "~/Bilder/x.png");
    // Home counts as a prefix only when a separator follows it, so this longer name stays whole.
    EXPECT_EQ(ShortenedPath(home + "x/y"), home + "x/y");
#endif
}

#ifdef _WIN32
TEST_F(UserFolderTest, PathsInMessagesHaveWindowsSeparatorsOnly) {
    EXPECT_EQ(ShortenedPath("C:\\users\\ann\\Documents/Vork/mag/a.htm"),
              "C:\\users\\ann\\Documents\\Vork\\mag\\a.htm");
}
#endif

TEST_F(UserFolderTest, FoldersAreMadeAndNewFilesNeverReplaceOldOnes) {
    const std::string deep = (root_ / "a" / "b" / "c").string();
    ASSERT_EQ(MakeFolders(deep), 1);
    EXPECT_TRUE(fs::is_directory(deep));
    // A folder that already exists counts as success.
    EXPECT_EQ(MakeFolders(deep), 1);
    const std::string file = deep + "/shot.png";
    EXPECT_EQ(WriteNewFile(file, "abc", 3), 1);
    EXPECT_EQ(WriteNewFile(file, "xyz", 3), 0);
    // Where the system makes no links (Wine) there is none to refuse.
    if (vtest::MakeSymlink(file, deep + "/link.png")) {
        EXPECT_EQ(WriteNewFile(deep + "/link.png", "xyz", 3), 0);
    }
    std::ifstream in(file);
    std::string text;
    in >> text;
    // Still the first text: the refused writes did not truncate the file.
    EXPECT_EQ(text, "abc");
    std::ofstream(root_ / "plain") << "x";
    EXPECT_EQ(MakeFolders((root_ / "plain").string()), 0);
}

}  // namespace
