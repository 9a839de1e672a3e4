// The subcommands' outputs where POSIX has what Windows lacks: character devices and FIFOs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "data/vfile.h"
#include "data_fixtures.h"
#include "vorktool_run.h"

namespace fs = std::filesystem;

namespace {

// A character device of the null kind: made in the scratch folder when allowed, else the
// system's own, which an ordinary user cannot replace.
fs::path NullDevice() {
    if (geteuid() == 0 && mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) return fs::absolute("null");
    return "/dev/null";
}

TEST_F(VorkTool, ExtractAndPackStreamIntoDevicesAndNeverReplaceThem) {
    WriteContainer("c.dat", {{"a.txt", ToBytes("entry bytes")}});
    WriteDiskFile("issue/a.txt", "a");
    const fs::path device = NullDevice();
    ASSERT_EQ(0, mkfifo("fifo", 0600));
    for (const char* command : {"extract", "pack"}) {
        SCOPED_TRACE(command);
        const bool extract = std::string(command) == "extract";
        auto args = [&](const std::string& target) {
            return extract ? std::vector<std::string>{"c.dat", "a.txt", "-o", target}
                           : std::vector<std::string>{target, "issue"};
        };
        std::string err;
        EXPECT_EQ(RunTool(command, args(device.string()), nullptr, &err), 0) << err;
        struct stat st;
        ASSERT_EQ(0, lstat(device.c_str(), &st));
        EXPECT_TRUE(S_ISCHR(st.st_mode));

        Bytes got;
        std::thread reader([&] { got = ReadDiskFile("fifo"); });
        EXPECT_EQ(RunTool(command, args("fifo"), nullptr, &err), 0) << err;
        reader.join();
        EXPECT_TRUE(fs::is_fifo("fifo"));
        ASSERT_EQ(RunTool(command, args("plain.out"), nullptr, &err), 0) << err;
        EXPECT_EQ(got, ReadDiskFile("plain.out"));
        if (extract) {
            EXPECT_EQ(got, ToBytes("entry bytes"));
        }

        // A link is followed only to a regular file, which is replaced and keeps its link.
        WriteDiskFile("file", "old");
        fs::remove("to-file");
        fs::create_symlink("file", "to-file");
        EXPECT_EQ(RunTool(command, args("to-file"), nullptr, &err), 0) << err;
        EXPECT_TRUE(fs::is_symlink("to-file"));
        EXPECT_NE(ReadDiskFile("file"), ToBytes("old"));
        fs::remove("to-device");
        fs::create_symlink(device, "to-device");
        EXPECT_EQ(RunTool(command, args("to-device"), nullptr, &err), 1);
        EXPECT_NE(err.find("cannot write 'to-device': is a symbolic link to something other than a file"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(fs::is_symlink("to-device"));
    }
}

// Links in the folder being packed: one that leads out of it (to a secret beside it), to
// nothing, or to a folder is left out with a warning; one to a file inside is packed
// under its own name with that file's bytes.
TEST_F(VorkTool, PackLeavesOutLinksThatLeaveTheFolder) {
    WriteDiskFile("secret", "not for the issue");
    WriteDiskFile("issue/a.txt", "inside");
    fs::create_directories("issue/s");
    fs::create_symlink(fs::absolute("secret"), "issue/s/p");
    fs::create_symlink("../../secret", "issue/s/relative");
    fs::create_symlink("../a.txt", "issue/s/inside");
    fs::create_symlink("missing", "issue/dangling");
    fs::create_symlink(".", "issue/loop");
    std::string out, err;
    ASSERT_EQ(RunTool("pack", {"vork.dat", "issue"}, &out, &err), 0) << err;
    for (const char* name :
         {"s/p' is a link that leads out of the folder", "s/relative' is a link that leads out",
          "dangling' is a link to nothing", "loop' is a link to a folder"})
        EXPECT_NE(err.find(name), std::string::npos) << name << "\n" << err;
    EXPECT_NE(out.find("packed 2 files"), std::string::npos) << out;
    SetDataFile("vork.dat");
    ASSERT_TRUE(DataFileFound());
    fs::remove_all("issue");
    Bytes bytes;
    ASSERT_EQ(VLoadFile("s\\inside", &bytes), 1);
    EXPECT_EQ(bytes, ToBytes("inside"));
    EXPECT_EQ(VLoadFile("s\\p", &bytes), 0);
    EXPECT_EQ(VLoadFile("s\\relative", &bytes), 0);
}

}  // namespace
