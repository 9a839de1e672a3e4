/*
 * Checks how a candidate data file is judged usable, unusable or absent, and how one is chosen
 * among several places. InspectDataFile looks at one name and puts its objection into words;
 * FindDataFile gives the same states and also names the file it settled on. Encrypted archives are
 * judged with the password last given to SetArchivePassword, so that call has to come before the
 * inspection.
 */
#include "data/data_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "data/archive.h"
#include "data_fixtures.h"

namespace fs = std::filesystem;

namespace {

class DataFile : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so a password or data file set by one test does not reach
    // the next.
    void TearDown() override {
        SetArchivePassword("");
        ResetDataFile();
    }
    ScopedWorkDir dir;
};

// Ends the messages about formats that are not read. Damaged containers and multi-volume parts are
// expected without it.
const std::string kForms = "; Vork reads RAR 1.5-2.x archives and CR containers made with 'vorktool pack'";

// A data file that is there but cannot be read says what it is; it is never "not found".
TEST_F(DataFile, WhatIsThereInsteadOfAReadableFile) {
    WriteContainer("good.dat", {{"a.txt", ToBytes("a")}});
    WriteRar("good.rar", {{"a.txt", ToBytes("a")}});
    WriteDiskFile("empty.dat", "");
    WriteDiskFile("text.dat", "just some words, no data file");
    Bytes cut = ReadDiskFile("good.dat");
    // Twelve bytes keep enough of the start for the file to be known as a container, so it is
    // called damaged and not unknown.
    cut.resize(12);
    WriteDiskFile("cut.dat", cut);
    fs::create_directories("folder.dat");
    // Where mkfifo fails, the pipe check at the end is left out instead of failing the test.
    bool fifo = std::system("mkfifo pipe.dat 2> /dev/null") == 0;
    for (const char* f : {"rar5-solid.rar", "rar3-solid.rar", "rar3-comment-hpsw.rar", "rar3-vols.part3.rar"})
        fs::copy_file(RarSample(f), f);
    // An absent file gives no words, as a usable one does, so the state must be read to tell them
    // apart. "GOOD.RAR" finds good.rar, so case in the name does not matter.
    struct {
        const char* name;
        DataFileState state;
        std::string why;
    } cases[] = {
        {"good.dat", DATAFILE_USABLE, ""},
        {"GOOD.RAR", DATAFILE_USABLE, ""},
        {"missing.dat", DATAFILE_ABSENT, ""},
        {"empty.dat", DATAFILE_UNUSABLE, "is empty"},
        {"text.dat", DATAFILE_UNUSABLE, "is neither a CR container nor a RAR archive" + kForms},
        {"cut.dat", DATAFILE_UNUSABLE,
         "is a damaged CR container (cut short, or its directory lies outside the file)"},
        {"folder.dat", DATAFILE_UNUSABLE, "is a folder, not a file"},
        {"rar5-solid.rar", DATAFILE_UNUSABLE, "is a RAR 5 archive" + kForms},
        {"rar3-solid.rar", DATAFILE_UNUSABLE, "is a RAR 3 archive (unpack version 29)" + kForms},
        {"rar3-comment-hpsw.rar", DATAFILE_UNUSABLE,
         "is a RAR archive with encrypted headers (even its names need the password)" + kForms},
        {"rar3-vols.part3.rar", DATAFILE_UNUSABLE,
         "is one part of a multi-volume archive: multi-volume archives are not supported"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(InspectDataFile(c.name, &why), c.state) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    if (fifo) {
        // Looked at, never opened: a pipe without a writer would block the reader for good.
        std::string why;
        EXPECT_EQ(InspectDataFile("pipe.dat", &why), DATAFILE_UNUSABLE);
        EXPECT_EQ(why, "is not a regular file (a pipe, a device or a socket)");
    }
}

TEST_F(DataFile, EncryptedEntriesAreTriedWithTheReadersPassword) {
    fs::copy_file(RarSample("rar202-comment-psw.rar"), "vork.dat");
    struct {
        const char* password;
        DataFileState state;
        const char* why;
    } cases[] = {
        {"", DATAFILE_UNUSABLE,
         "is an archive whose entries are encrypted, and no archive password was given"},
        {"wrong", DATAFILE_UNUSABLE, "is an archive, and the archive password is wrong"},
        {"password", DATAFILE_USABLE, ""},
    };
    for (const auto& c : cases) {
        SetArchivePassword(c.password);
        std::string why;
        EXPECT_EQ(InspectDataFile("vork.dat", &why), c.state) << c.password;
        EXPECT_EQ(why, c.why) << c.password;
    }
    SetArchivePassword("");
    std::string why;
    // With the last argument false, encrypted entries are no objection: the same file and the same
    // empty password were unusable in the first row above.
    EXPECT_EQ(InspectDataFile("vork.dat", &why, false), DATAFILE_USABLE);  // the password comes later
}

TEST_F(DataFile, FindTakesTheFirstUsableThenTheFirstThere) {
    std::string name, why;
    EXPECT_EQ(FindDataFile(&name, &why), DATAFILE_ABSENT);
    WriteDiskFile("vork.dat", "");
    EXPECT_EQ(FindDataFile(&name, &why), DATAFILE_UNUSABLE);
    EXPECT_EQ(name, "vork.dat");
    EXPECT_EQ(why, "is empty");
    fs::create_directories("data");
    WriteDiskFile("data/vork.dat", "junk");
    // Both files are there and neither can be used. The one in data is reported, so that place
    // comes before the current folder.
    EXPECT_EQ(FindDataFile(&name, &why), DATAFILE_UNUSABLE);
    EXPECT_EQ(name, "data/vork.dat");
    WriteContainer("vork.dat", {{"a.txt", ToBytes("a")}});
    // A usable file wins over an unusable one in an earlier place, and why, still filled by the
    // call before, is emptied.
    EXPECT_EQ(FindDataFile(&name, &why), DATAFILE_USABLE);
    EXPECT_EQ(name, "vork.dat");
    EXPECT_EQ(why, "");
}

}  // namespace
