// Watching a folder for saved changes: a write, a new file, a rename over a file and a
// removal are each seen once; a quiet folder says nothing; a file in a folder below is not
// watched.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class FolderWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / vtest::ScratchFolderName("vork-folder-watch");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "below");
        Write("a.aua", "first");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const char* name, const char* text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
    // Notifications may come a moment after the file system call; the polling watch looks
    // every quarter second.
    int ChangedWithin(FolderWatch* watch, int ms) {
        for (int waited = 0; waited <= ms; waited += 10) {
            if (FolderWatchChanged(watch)) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    fs::path dir_;
};

TEST_F(FolderWatchTest, SavedChangesAreSeenOnceAndAQuietFolderSaysNothing) {
    FolderWatchPtr watch = StartFolderWatch({PathToUtf8(dir_), PathToUtf8(dir_ / "missing")});
    ASSERT_TRUE(watch);
    EXPECT_EQ(0, ChangedWithin(watch.get(), 300));
    const struct {
        const char* what;
        void (*act)(const fs::path&);
    } changes[] = {
        {"a write", [](const fs::path& d) { std::ofstream(d / "a.aua", std::ios::binary) << "second"; }},
        {"a new file", [](const fs::path& d) { std::ofstream(d / "b.jpg", std::ios::binary) << "x"; }},
        {"a rename over a file",
         [](const fs::path& d) {
             std::ofstream(d / "a.aua.new", std::ios::binary) << "third";
             fs::rename(d / "a.aua.new", d / "a.aua");
         }},
        {"a removal", [](const fs::path& d) { fs::remove(d / "b.jpg"); }},
    };
    for (const auto& c : changes) {
        c.act(dir_);
        EXPECT_EQ(1, ChangedWithin(watch.get(), 1000)) << c.what;
        EXPECT_EQ(0, ChangedWithin(watch.get(), 300)) << c.what << " was seen twice";
    }
    std::ofstream(dir_ / "below" / "c.txt", std::ios::binary) << "not watched";
    EXPECT_EQ(0, ChangedWithin(watch.get(), 300));
}

TEST_F(FolderWatchTest, NoFolderToWatchGivesNoWatch) {
    EXPECT_FALSE(StartFolderWatch({PathToUtf8(dir_ / "missing")}));
    EXPECT_EQ(0, FolderWatchChanged(nullptr));
}

TEST_F(FolderWatchTest, SnapshotsDifferWhenAFileChangesSize) {
    const auto before = SnapshotFolders({PathToUtf8(dir_)});
    ASSERT_EQ(1u, before.size());
    EXPECT_EQ(before, SnapshotFolders({PathToUtf8(dir_)}));
    Write("a.aua", "longer text");
    const auto after = SnapshotFolders({PathToUtf8(dir_)});
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(11u, after[0].size);
    EXPECT_NE(before, after);
}

}  // namespace
