/*
 * Runs the file-writing calls against real files in a temporary folder and checks both the result
 * and what stays behind. A save first goes to a temporary beside the target, which takes the
 * target's place at the commit, so a failed, dropped or killed save leaves the old bytes. The
 * tests read files back with Slurp and list stray temporaries with Others. The later ones cover
 * links, folders and pipes that are refused as targets, and the devices and pipes that
 * WriteNamedOutput does write into. The write fault is shared state, so the fixture clears it
 * after a test.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    // A file that can't be opened also reads as "", so an empty result alone doesn't prove that
    // the file exists. On a pipe this blocks until a writer has opened and closed it.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& path, const std::string& text) {
    // The stream is a temporary object, closed at the end of this statement, so the bytes are in
    // the file before the next line runs.
    std::ofstream(path, std::ios::binary) << text;
}

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("vork-atomic-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT ended the test early, so a fault can't leak into the
        // next test.
        SetWriteFaultForTest(-1, 0);
        fs::remove_all(dir_);
    }
    // Names in the folder besides the given ones: temporaries that were left behind.
    std::vector<std::string> Others(std::initializer_list<const char*> expected) {
        std::vector<std::string> others;
        // The listing isn't recursive, counts folders as well as files and comes in no fixed
        // order, so callers compare its size or a single name.
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
        }
        return others;
    }
    fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesWholeAndLeavesNoTemporary) {
    const fs::path target = dir_ / "page.htm";
    Put(target, "old page");
    std::string error;
    ASSERT_EQ(1, WriteFileAtomically(target.c_str(), "new page", 8, 0644, &error)) << error;
    EXPECT_EQ("new page", Slurp(target));
    EXPECT_TRUE(Others({"page.htm"}).empty());
    // A length of zero is a valid save that empties the file, not an error.
    ASSERT_EQ(1, WriteFileAtomically(target.c_str(), "", 0, 0644, &error)) << error;
    EXPECT_EQ("", Slurp(target));
}

TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFileByteForByte) {
    const fs::path target = dir_ / "page.htm";
    const std::string old(7191, 'o');
    Put(target, old);
    const std::string fresh(13614, 'n');
    // The fault is set at 8192, below the 13614 new bytes, so the save breaks off part-way. The
    // old and new contents differ in length and letter, so any mixture would show.
    SetWriteFaultForTest(8192, 0);
    std::string error;
    EXPECT_EQ(0, WriteFileAtomically(target.c_str(), fresh.data(), fresh.size(), 0644, &error));
    EXPECT_EQ("No space left on device", error);
    EXPECT_EQ(old, Slurp(target));
    EXPECT_TRUE(Others({"page.htm"}).empty());
}

TEST_F(AtomicFileTest, AStagedFileIsDroppedUnlessCommitted) {
    const fs::path target = dir_ / "pic.bmp";
    Put(target, "old");
    {
        // The inner block ends the life of the staged file without a commit. Its destructor has to
        // remove the temporary, which the same count shows as 1 inside the block and 0 after it.
        StagedFile staged;
        ASSERT_EQ(1, StageFile(target.c_str(), "new", 3, 0644, &staged));
        EXPECT_EQ(1u, Others({"pic.bmp"}).size());
        EXPECT_EQ("old", Slurp(target));
    }
    EXPECT_EQ("old", Slurp(target));
    EXPECT_TRUE(Others({"pic.bmp"}).empty());
}

TEST_F(AtomicFileTest, AKillDuringTheWriteLeavesTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a write cannot be killed half-way in a forked child on Windows";
#endif
    const fs::path target = dir_ / "page.htm";
    Put(target, "the earlier save");
    const std::string fresh(100000, 'n');
    // The result is the child's process id, needed below to work out the name of its temporary.
    // The kill comes at 4096 of 100000 bytes, well before the save could finish.
    const int child = vtest::KilledDuringWrite(
        4096, [&] { WriteFileAtomically(target.c_str(), fresh.data(), fresh.size(), 0644); });
    ASSERT_GT(child, 0);
    EXPECT_EQ("the earlier save", Slurp(target));
    // The killed run's temporary is all that is left, and the next save's clean-up takes it.
    const std::string leftover = "page.htm.tmp." + std::to_string(child);
    EXPECT_EQ(std::vector<std::string>{leftover}, Others({"page.htm"}));
    // Three suffixes are told apart: the dead child's id is cleaned up, the id of a process still
    // running (here the parent) is kept, and "x1", which is no process id, is kept as a foreign
    // file.
    const std::string alive = "page.htm.tmp." + std::to_string(getppid());
    Put(dir_ / alive, "a running save");
    Put(dir_ / "page.htm.tmp.x1", "not ours");
    RemoveStaleTemporaries(target.c_str());
    EXPECT_FALSE(fs::exists(dir_ / leftover));
    EXPECT_TRUE(fs::exists(dir_ / alive));
    EXPECT_TRUE(fs::exists(dir_ / "page.htm.tmp.x1"));
}

TEST_F(AtomicFileTest, LinksAndOtherFilesInTheTargetsPlaceAreRefused) {
    const fs::path elsewhere = dir_ / "elsewhere";
    Put(elsewhere, "untouched");
    fs::create_symlink(elsewhere, dir_ / "link.htm");
    fs::create_directory(dir_ / "folder.htm");
    // Opening a pipe for writing normally blocks until a reader comes, and there is none here, so
    // the refusal must not depend on such an open.
    ASSERT_EQ(0, mkfifo((dir_ / "fifo.htm").c_str(), 0600));
    const struct {
        const char* name;
        const char* error;
    } cases[] = {{"link.htm", "is a symbolic link"},
                 {"folder.htm", "is not a regular file"},
                 {"fifo.htm", "is not a regular file"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(0, WriteFileAtomically((dir_ / c.name).c_str(), "x", 1, 0644, &error)) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
    }
    // The link must be neither followed, which would change "elsewhere", nor replaced by a regular
    // file.
    EXPECT_EQ("untouched", Slurp(elsewhere));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.htm"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.htm"));
    EXPECT_TRUE(Others({"elsewhere", "link.htm", "folder.htm", "fifo.htm"}).empty());
}

TEST_F(AtomicFileTest, BeneathAFolderNoLinkIsFollowed) {
    const fs::path root = dir_ / "out";
    fs::create_directories(root);
    fs::create_directories(dir_ / "outside");
    fs::create_directory_symlink(dir_ / "outside", root / "sub");
    std::string error;
    StagedFile staged;
    // The path below the root is passed as separate parts, and a link in a middle part is refused
    // too, with that part named in the message.
    EXPECT_EQ(0, StageFileBeneath(root.c_str(), {"sub", "evil"}, "x", 1, 0644, &staged, &error));
    EXPECT_EQ("'sub' is a symbolic link or not a folder", error);
    EXPECT_FALSE(fs::exists(dir_ / "outside" / "evil"));

    // A link named like the temporary cannot redirect the write either.
    const fs::path aim = dir_ / "outside" / "aim";
    Put(aim, "untouched");
    fs::create_directories(root / "a" / "b");
    // The link sits exactly where this process would put its temporary, since the name is built
    // from the target's name and the process id. Writing through it would overwrite "aim".
    fs::create_symlink(aim, root / "a" / "b" / ("file.tmp." + std::to_string(getpid())));
    ASSERT_EQ(1, StageFileBeneath(root.c_str(), {"a", "b", "file"}, "bytes", 5, 0644, &staged, &error))
        << error;
    ASSERT_EQ(1, CommitStagedFile(&staged, &error)) << error;
    EXPECT_EQ("bytes", Slurp(root / "a" / "b" / "file"));
    EXPECT_EQ("untouched", Slurp(aim));
    // Neither "new" nor "deeper" exists yet, so staging has to make them. The same StagedFile can
    // be used again after a commit.
    ASSERT_EQ(1, StageFileBeneath(root.c_str(), {"new", "deeper", "file"}, "b", 1, 0644, &staged, &error));
    ASSERT_EQ(1, CommitStagedFile(&staged, &error));
    EXPECT_EQ("b", Slurp(root / "new" / "deeper" / "file"));
}

// A character device of the null kind: made here when allowed, else the system's own,
// which an ordinary user cannot replace.
fs::path NullDevice(const fs::path& dir) {
    const fs::path made = dir / "null";
    // Being root isn't enough, as mknod can still be refused, for instance in a container; the
    // system's device is used then too.
    if (geteuid() == 0 && mknod(made.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return made;
    return "/dev/null";
}

TEST_F(AtomicFileTest, NamedOutputsStreamIntoDevicesAndFollowOnlyLinksToFiles) {
    const fs::path device = NullDevice(dir_);
    std::string error;
    ASSERT_EQ(1, WriteNamedOutput(device.c_str(), "bytes", 5, &error)) << error;
    struct stat st;
    ASSERT_EQ(0, lstat(device.c_str(), &st));
    // Saving by rename would have put a regular file in the device's place.
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string got;
    // Opening a pipe waits for the other end, so the reader needs its own thread. The write is
    // checked with EXPECT because an ASSERT would return before join, and destroying a joinable
    // thread ends the program.
    std::thread reader([&] { got = Slurp(fifo); });
    EXPECT_EQ(1, WriteNamedOutput(fifo.c_str(), "through the pipe", 16, &error)) << error;
    reader.join();
    EXPECT_EQ("through the pipe", got);
    EXPECT_TRUE(fs::is_fifo(fifo));

    const fs::path file = dir_ / "file";
    Put(file, "old");
    // WriteNamedOutput takes no mode, so an existing file must keep its own. 0640 differs from the
    // 0644 used elsewhere, which makes a reset to that value visible.
    chmod(file.c_str(), 0640);
    fs::create_symlink(file, dir_ / "to-file");
    ASSERT_EQ(1, WriteNamedOutput((dir_ / "to-file").c_str(), "new", 3, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-file"));
    EXPECT_EQ("new", Slurp(file));
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);

    // The device could be written when named directly, but not through a link. The dangling link
    // must not lead to its missing target being created.
    fs::create_symlink(device, dir_ / "to-device");
    fs::create_symlink(dir_ / "missing", dir_ / "dangling");
    for (const char* name : {"to-device", "dangling"}) {
        EXPECT_EQ(0, WriteNamedOutput((dir_ / name).c_str(), "x", 1, &error)) << name;
        EXPECT_EQ("is a symbolic link to something other than a file", error) << name;
        EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    fs::create_directory(dir_ / "folder");
    EXPECT_EQ(0, WriteNamedOutput((dir_ / "folder").c_str(), "x", 1, &error));
    EXPECT_EQ("is not a regular file", error);
    ASSERT_EQ(1, WriteNamedOutput((dir_ / "fresh").c_str(), "made", 4, &error)) << error;
    EXPECT_EQ("made", Slurp(dir_ / "fresh"));
}

}  // namespace
