// The atomic writer where POSIX has what Windows lacks: FIFOs, device nodes, modes, and
// links to folders that an ordinary user can make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "atomic_file_fixture.h"

namespace {

// The writer must judge what stands at the path itself, not what a link there leads to. Each
// refusal returns 0 with its own error text and leaves the link, folder or FIFO in place.
TEST_F(AtomicFileTest, LinksAndOtherFilesInTheTargetsPlaceAreRefused) {
    const fs::path elsewhere = dir_ / "elsewhere";
    Put(elsewhere, "untouched");
    fs::create_symlink(elsewhere, dir_ / "link.htm");
    fs::create_directory(dir_ / "folder.htm");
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
    // A write through the link would have changed this file, and a rename over the link would have
    // left a regular file where the link stood, so both the content and the kinds are checked.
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
    // The link is a folder on the way, not the last name: following it would put evil into
    // outside. The error quotes the part of the path that stopped the walk.
    EXPECT_EQ(0, StageFileBeneath(root.c_str(), {"sub", "evil"}, "x", 1, 0644, &staged, &error));
    EXPECT_EQ("'sub' is a symbolic link or not a folder", error);
    EXPECT_FALSE(fs::exists(dir_ / "outside" / "evil"));

    // A link named like the temporary cannot redirect the write either.
    const fs::path aim = dir_ / "outside" / "aim";
    Put(aim, "untouched");
    fs::create_directories(root / "a" / "b");
    // The temporary's name ends in the process id, and the writer runs in this same process, so
    // getpid() gives the exact name it would pick. Staging must still succeed, with the bytes in
    // the target and none in aim.
    fs::create_symlink(aim, root / "a" / "b" / ("file.tmp." + std::to_string(getpid())));
    ASSERT_EQ(1, StageFileBeneath(root.c_str(), {"a", "b", "file"}, "bytes", 5, 0644, &staged, &error))
        << error;
    ASSERT_EQ(1, CommitStagedFile(&staged, &error)) << error;
    EXPECT_EQ("bytes", Slurp(root / "a" / "b" / "file"));
    EXPECT_EQ("untouched", Slurp(aim));
    // Neither new nor deeper exists yet, so staging has to make the folders on the way. The same
    // StagedFile can be used again because the commit before has finished with it.
    ASSERT_EQ(1, StageFileBeneath(root.c_str(), {"new", "deeper", "file"}, "b", 1, 0644, &staged, &error));
    ASSERT_EQ(1, CommitStagedFile(&staged, &error));
    EXPECT_EQ("b", Slurp(root / "new" / "deeper" / "file"));
}

// A character device of the null kind: made here when allowed, else the system's own,
// which an ordinary user cannot replace.
fs::path NullDevice(const fs::path& dir) {
    const fs::path made = dir / "null";
    // Making a device node takes privileges and can be denied even to root, so the result of mknod
    // decides, not the user id alone.
    if (geteuid() == 0 && mknod(made.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return made;
    return "/dev/null";
}

TEST_F(AtomicFileTest, NamedOutputsStreamIntoDevicesAndFollowOnlyLinksToFiles) {
    const fs::path device = NullDevice(dir_);
    std::string error;
    ASSERT_EQ(1, WriteNamedOutput(device.c_str(), "bytes", 5, &error)) << error;
    struct stat st;
    // A writer that renamed a temporary over the device would leave a regular file here; lstat
    // looks at the name itself.
    ASSERT_EQ(0, lstat(device.c_str(), &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string got;
    // Opening a FIFO blocks until the other end is opened too, so the reader needs its own thread.
    // Slurp returns once the writer closes its end.
    std::thread reader([&] { got = Slurp(fifo); });
    // This is EXPECT and not ASSERT because leaving the test before join would destroy a running
    // thread, which ends the whole program. Only after join may got be read.
    EXPECT_EQ(1, WriteNamedOutput(fifo.c_str(), "through the pipe", 16, &error)) << error;
    reader.join();
    EXPECT_EQ("through the pipe", got);
    EXPECT_TRUE(fs::is_fifo(fifo));

    const fs::path file = dir_ / "file";
    Put(file, "old");
    // No mode is passed to WriteNamedOutput, so the file's own 0640 must outlast the new content.
    chmod(file.c_str(), 0640);
    fs::create_symlink(file, dir_ / "to-file");
    ASSERT_EQ(1, WriteNamedOutput((dir_ / "to-file").c_str(), "new", 3, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-file"));
    EXPECT_EQ("new", Slurp(file));
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);

    fs::create_symlink(device, dir_ / "to-device");
    fs::create_symlink(dir_ / "missing", dir_ / "dangling");
    // The device took bytes when named directly above, but is refused through a link; a dangling
    // link must not bring its missing target into being.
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
