// Folders made for the settings are the user's alone from the moment they exist; others
// get the usual rights, and a folder already there keeps its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/user_folders.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(UserFoldersPosix, PrivateFoldersAreTheUsersAloneAndOthersKeepTheirRights) {
    const fs::path root = vtest::MakeScratchFolder("vork-folders");
    const mode_t saved = umask(022);
    ASSERT_EQ(chmod(root.c_str(), 0751), 0);
    EXPECT_EQ(MakeFolders((root / "config" / "vork").string(), 1), 1);
    EXPECT_EQ(MakeFolders((root / "shots" / "2027").string()), 1);
    umask(saved);
    EXPECT_EQ(ModeOf(root), 0751u);
    EXPECT_EQ(ModeOf(root / "config"), 0700u);
    EXPECT_EQ(ModeOf(root / "config" / "vork"), 0700u);
    EXPECT_EQ(ModeOf(root / "shots"), 0755u);
    EXPECT_EQ(ModeOf(root / "shots" / "2027"), 0755u);

    std::ofstream(root / "plain") << "x";
    errno = 0;
    EXPECT_EQ(MakeFolders((root / "plain").string(), 1), 0);
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_EQ(MakeFolders((root / "plain" / "below").string(), 1), 0);
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_EQ(MakeFolders(""), 0);
    EXPECT_EQ(errno, ENOENT);
    fs::remove_all(root);
}

}  // namespace
