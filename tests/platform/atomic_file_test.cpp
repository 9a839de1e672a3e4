/*
 * Checks that a save replaces its target whole or leaves it as it was, whether it succeeds, runs
 * out of space, is staged and dropped, or is killed halfway. New bytes gather in a temporary
 * beside the target, so the tests look both at the target's content and, through Others, at the
 * names left in the folder. The fixture gives each test a scratch folder and takes the write fault
 * off again afterwards.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "atomic_file_fixture.h"
#include "platform_seams.h"
#include "test_support.h"

namespace {

TEST_F(AtomicFileTest, ReplacesWholeAndLeavesNoTemporary) {
    const fs::path target = dir_ / "page.htm";
    Put(target, "old page");
    std::string error;
    ASSERT_EQ(1, WriteFileAtomically(target.string().c_str(), "new page", 8, 0644, &error)) << error;
    EXPECT_EQ("new page", Slurp(target));
    EXPECT_TRUE(Others({"page.htm"}).empty());
    // Zero bytes are a valid save that empties the file, not an error.
    ASSERT_EQ(1, WriteFileAtomically(target.string().c_str(), "", 0, 0644, &error)) << error;
    EXPECT_EQ("", Slurp(target));
}

TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFileByteForByte) {
    const fs::path target = dir_ / "page.htm";
    const std::string old(7191, 'o');
    Put(target, old);
    const std::string fresh(13614, 'n');
    // The limit lies above the old 7191 bytes and below the new 13614, so the write fails with
    // part of the new content already out.
    SetWriteFault(8192, 0);
    std::string error;
    EXPECT_EQ(0, WriteFileAtomically(target.string().c_str(), fresh.data(), fresh.size(), 0644, &error));
#ifdef _WIN32
    EXPECT_FALSE(error.empty());  // in the system's own words
#else
    EXPECT_EQ("No space left on device", error);
#endif
    EXPECT_EQ(old, Slurp(target));
    EXPECT_TRUE(Others({"page.htm"}).empty());
}

TEST_F(AtomicFileTest, AStagedFileIsDroppedUnlessCommitted) {
    const fs::path target = dir_ / "pic.bmp";
    Put(target, "old");
    {
        // The inner scope ends without a commit, and the destructor of staged must then remove the
        // temporary.
        StagedFile staged;
        ASSERT_EQ(1, StageFile(target.string().c_str(), "new", 3, 0644, &staged));
        EXPECT_EQ(1u, Others({"pic.bmp"}).size());
        EXPECT_EQ("old", Slurp(target));
    }
    EXPECT_EQ("old", Slurp(target));
    EXPECT_TRUE(Others({"pic.bmp"}).empty());
}

TEST_F(AtomicFileTest, AKillDuringTheWriteLeavesTheOldFile) {
    const fs::path target = dir_ / "page.htm";
    Put(target, "the earlier save");
    const std::string fresh(100000, 'n');
    const int child = vtest::KilledDuringWrite(
        4096, [&] { WriteFileAtomically(target.string().c_str(), fresh.data(), fresh.size(), 0644); });
    ASSERT_GT(child, 0);
    EXPECT_EQ("the earlier save", Slurp(target));
    // The killed run's temporary is all that is left, and the next save's clean-up takes it.
    const std::string leftover = "page.htm.tmp." + std::to_string(child);
    EXPECT_EQ(std::vector<std::string>{leftover}, Others({"page.htm"}));
    // The clean-up tells temporaries apart by the process id in their names: the killed child's
    // goes, this running process's stays, and x1 is no process id at all.
    const std::string alive = "page.htm.tmp." + std::to_string(getpid());
    Put(dir_ / alive, "a running save");
    Put(dir_ / "page.htm.tmp.x1", "not ours");
    RemoveStaleTemporaries(target.string().c_str());
    EXPECT_FALSE(fs::exists(dir_ / leftover));
    EXPECT_TRUE(fs::exists(dir_ / alive));
    EXPECT_TRUE(fs::exists(dir_ / "page.htm.tmp.x1"));
}

}  // namespace
