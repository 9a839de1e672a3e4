#include "data/archive.h"

#include <gtest/gtest.h>

#include "data/vfile.h"
#include "data_fixtures.h"

namespace {

class Archive : public ::testing::Test {
  protected:
    ScopedWorkDir dir;
};

TEST_F(Archive, ExtractsStoredEntriesByName) {
    WriteRar("a.rar", {{"vork.cfg", ToBytes("!menu x 100\n"), 2},
                       {"dir/file.txt", ToBytes("unix path"), 3},
                       {"pics\\title.jpg", ToBytes("dos path"), 0},
                       {"Same.txt", ToBytes("first")},
                       {"same.TXT", ToBytes("second")},
                       {"empty.bin", {}},
                       {"v13.txt", ToBytes("thirteen"), 2, 13},
                       {"v29.txt", ToBytes("twenty-nine"), 2, 29},
                       {"v12.txt", ToBytes("twelve"), 2, 12},
                       {"badcrc.txt", ToBytes("damaged"), 2, 20, 0x12345678}});
    EXPECT_EQ(ArchiveCount("a.rar"), 10);
    struct {
        const char* name;
        const char* expected;  // null: extraction fails
    } cases[] = {
        {"VORK.CFG", "!menu x 100\n"},  {"DIR\\File.TXT", "unix path"}, {"dir_file.txt", "unix path"},
        {"pics/title.jpg", "dos path"}, {"same.txt", "first"},          {"empty.bin", ""},
        {"v13.txt", "thirteen"},        {"v29.txt", nullptr},           {"v12.txt", nullptr},
        {"badcrc.txt", nullptr},        {"missing.txt", nullptr},       {"", nullptr},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        int ok = ArchiveExtract(c.name, "a.rar", "", &out);
        if (!c.expected) {
            EXPECT_EQ(ok, 0) << c.name;
            EXPECT_TRUE(out.empty()) << c.name;
        } else {
            EXPECT_EQ(ok, 1) << c.name;
            EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.name;
        }
    }
}

TEST_F(Archive, SolidArchivesReachLaterEntries) {
    WriteRar("s.rar", {{"one.txt", ToBytes("one")}, {"two.txt", ToBytes("two two")}}, true);
    std::vector<unsigned char> out;
    ASSERT_EQ(ArchiveExtract("two.txt", "s.rar", "", &out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "two two");
    ASSERT_EQ(ArchiveExtract("ONE.TXT", "s.rar", "", &out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "one");
    EXPECT_EQ(ArchiveExtract("three.txt", "s.rar", "", &out), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(Archive, FilesThatAreNoArchiveGiveNothing) {
    WriteDiskFile("text.rar", "Rar! but not really an archive");
    WriteContainer("c.dat", {{"a.txt", ToBytes("a")}});
    std::vector<unsigned char> out;
    for (const char* path : {"missing.rar", "text.rar", "c.dat"}) {
        EXPECT_EQ(ArchiveCount(path), 0) << path;
        EXPECT_EQ(ArchiveExtract("a.txt", path, "", &out), 0) << path;
    }
}

TEST_F(Archive, APasswordDoesNotHurtPlainEntries) {
    WriteRar("vork.dat", {{"a.txt", ToBytes("plain")}});
    SetArchivePassword("secret");
    SetDataFile("vork.dat");
    VFilePtr f(VOpen("a.txt", "rb"));
    SetArchivePassword("");
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(f->data, f->data + f->size), "plain");
}

TEST(ArchiveNames, MatchWithoutCaseAndWithSeparatorsAlike) {
    struct {
        const char* a;
        const char* b;
        int match;
    } cases[] = {{"a/b.txt", "A\\B.TXT", 1},
                 {"a_b.txt", "a/b.txt", 1},
                 {"ab.txt", "a/b.txt", 0},
                 {"a.txt", "a.txt2", 0},
                 {"", "", 1}};
    for (const auto& c : cases) EXPECT_EQ(ArchiveNamesMatch(c.a, c.b), c.match) << c.a << " " << c.b;
    std::string longA(600, 'x'), longB(600, 'x');
    longB[550] = 'y';
    EXPECT_EQ(ArchiveNamesMatch(longA.c_str(), longB.c_str()), 1);  // only 511 characters count
}

}  // namespace
