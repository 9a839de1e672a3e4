/*
 * Writes small RAR files and checks that their entries are counted, found by name, extracted, and
 * refused with the right cause. Most tests call the archive functions directly with a path and a
 * password. The others name a data file and a password first and then read through VOpen or
 * VLoadFile, which take both from settings that last beyond the call. Samples from RarSample stand
 * in where WriteRar is not used, such as for encrypted entries and RAR 5.
 */
#include "data/archive.h"

#include <gtest/gtest.h>

#include "data/vfile.h"
#include "data_fixtures.h"

namespace {

class Archive : public ::testing::Test {
  protected:
    // GoogleTest makes a new fixture object for each test, so dir is set up before the body runs
    // and torn down after it.
    ScopedWorkDir dir;
};

TEST_F(Archive, ExtractsStoredEntriesByName) {
    // After the name and the bytes, an entry can give the system that decides how its name is
    // encoded, its unpack version, and a checksum that overrides the right one.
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
    // The count takes in every stored entry, also the second of two names that differ only in case
    // and those that cannot be extracted.
    EXPECT_EQ(ArchiveCount("a.rar"), 10);
    // Where two entries match, the earlier wins: "same.txt" fits both "Same.txt" and "same.TXT"
    // and gives "first". Version 13 is read, while 12 and 29 lie outside the accepted range. An
    // empty entry is a success with no bytes, unlike an empty name, which fails.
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
    // In a solid archive an entry is unpacked with what the entries before it left behind, so
    // "two.txt" can only be reached through "one.txt". Asking for the later entry first and then
    // for the earlier one shows that a call does not depend on where the last one stopped.
    WriteRar("s.rar", {{"one.txt", ToBytes("one")}, {"two.txt", ToBytes("two two")}}, true);
    std::vector<unsigned char> out;
    ASSERT_EQ(ArchiveExtract("two.txt", "s.rar", "", &out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "two two");
    ASSERT_EQ(ArchiveExtract("ONE.TXT", "s.rar", "", &out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "one");
    EXPECT_EQ(ArchiveExtract("three.txt", "s.rar", "", &out), 0);
    // out still held "one" from the call before, so this shows that a failed extraction empties
    // it.
    EXPECT_TRUE(out.empty());
}

TEST_F(Archive, FilesThatAreNoArchiveGiveNothing) {
    WriteDiskFile("text.rar", "Rar! but not really an archive");
    WriteContainer("c.dat", {{"a.txt", ToBytes("a")}});
    std::vector<unsigned char> out;
    // The container c.dat does hold an "a.txt", so there the failure comes from the format and not
    // from the name.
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
    // Cleared before the assertion, because a failing ASSERT_TRUE leaves the test at once and
    // would skip a reset placed after it.
    SetArchivePassword("");
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(f->data, f->data + f->size), "plain");
}

TEST(ArchiveNames, MatchWithoutCaseAndWithSeparatorsAlike) {
    // "/", "\\" and "_" count as the same character, but a separator is never skipped: "ab.txt"
    // does not match "a/b.txt". A name that is only the beginning of the other does not match
    // either.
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
    // The only difference lies at index 550, past the compared part, so two different names match
    // here.
    longB[550] = 'y';
    EXPECT_EQ(ArchiveNamesMatch(longA.c_str(), longB.c_str()), 1);  // only 511 characters count
}

// What start-up and the tools learn of an archive before reading from it.
TEST_F(Archive, ProbeNamesTheFormat) {
    WriteDiskFile("text.rar", "Rar! but not really an archive");
    // This and text.rar both begin with "Rar!", but only this one goes on as a RAR file does
    // before it ends after eleven bytes. It is therefore reported as damaged, and the text as no
    // archive at all.
    Bytes broken = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00, 0x12, 0x34, 0x73, 0x00};
    WriteDiskFile("broken.rar", broken);
    WriteRar("volume.rar", {{"a.txt", ToBytes("a")}}, false, true);
    // volume.rar is marked as a part for the whole archive, split.rar only at its entry; either
    // mark is enough for ARCHIVE_VOLUME.
    WriteRar("split.rar", {{"a.txt", ToBytes("a"), 2, 20, 0, 0x02}});
    // The first entry is readable and only the second needs version 29, so the probe must look
    // past the first entry to give ARCHIVE_LATER.
    WriteRar("v29.rar", {{"a.txt", ToBytes("a")}, {"b.txt", ToBytes("b"), 2, 29}});
    // Encrypted entries alone leave an archive ARCHIVE_READABLE, as the second row shows, since
    // its names can still be listed. Only encrypted headers make it ARCHIVE_HIDDEN.
    struct {
        std::string path;
        ArchiveForm form;
        const char* description;
    } cases[] = {
        {RarSample("rar15-comment.rar"), ARCHIVE_READABLE, "is a RAR archive"},
        {RarSample("rar202-comment-psw.rar"), ARCHIVE_READABLE, "is a RAR archive"},
        {RarSample("rar3-solid.rar"), ARCHIVE_LATER, "is a RAR 3 archive (unpack version 29)"},
        {RarSample("test_read_format_rar_unicode.rar"), ARCHIVE_LATER,
         "is a RAR 3 archive (unpack version 29)"},
        {"v29.rar", ARCHIVE_LATER, "is a RAR 3 archive (unpack version 29)"},
        {RarSample("rar5-solid.rar"), ARCHIVE_RAR5, "is a RAR 5 archive"},
        {RarSample("rar3-comment-hpsw.rar"), ARCHIVE_HIDDEN,
         "is a RAR archive with encrypted headers (even its names need the password)"},
        {RarSample("rar3-vols.part3.rar"), ARCHIVE_VOLUME,
         "is one part of a multi-volume archive: multi-volume archives are not supported"},
        {"volume.rar", ARCHIVE_VOLUME,
         "is one part of a multi-volume archive: multi-volume archives are not supported"},
        {"split.rar", ARCHIVE_VOLUME,
         "is one part of a multi-volume archive: multi-volume archives are not supported"},
        {"broken.rar", ARCHIVE_DAMAGED, "is a damaged RAR archive"},
        {"text.rar", ARCHIVE_NOT_RAR, "is no RAR archive"},
        {"missing.rar", ARCHIVE_NOT_RAR, "is no RAR archive"},
    };
    for (const auto& c : cases) {
        std::string description;
        EXPECT_EQ(ArchiveProbe(c.path.c_str(), &description), c.form) << c.path;
        EXPECT_EQ(description, c.description) << c.path;
    }
}

// Each failure to extract is told by its cause, not as "not found".
TEST_F(Archive, ExtractionFailuresSayWhy) {
    WriteRar("a.rar", {{"v29.txt", ToBytes("x"), 2, 29},
                       {"split.txt", ToBytes("x"), 2, 20, 0, 0x02},
                       {"badcrc.txt", ToBytes("x"), 2, 20, 0x12345678}});
    const std::string psw = RarSample("rar202-comment-psw.rar");
    struct {
        const char* name;
        std::string path;
        const char* password;
        ArchiveFailure failure;
    } cases[] = {
        {"FILE1.TXT", psw, "", ARCHIVE_PASSWORD_NEEDED},
        {"FILE1.TXT", psw, "wrong", ARCHIVE_PASSWORD_WRONG},
        {"v29.txt", "a.rar", "", ARCHIVE_ENTRY_LATER_VERSION},
        {"split.txt", "a.rar", "", ARCHIVE_ENTRY_SPLIT},
        {"badcrc.txt", "a.rar", "", ARCHIVE_ENTRY_DAMAGED},
        {"missing.txt", "a.rar", "", ARCHIVE_ENTRY_MISSING},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        // Starts as "no failure", a value that no row expects, so a call that leaves it unset is
        // noticed.
        ArchiveFailure why = ARCHIVE_FAILURE_NONE;
        EXPECT_EQ(ArchiveExtract(c.name, c.path.c_str(), c.password, &out, &why), 0) << c.name;
        EXPECT_EQ(why, c.failure) << c.name << " " << c.password;
    }
    EXPECT_STREQ(ArchiveFailureText(ARCHIVE_PASSWORD_WRONG),
                 "is encrypted, and the archive password is wrong");
    std::vector<unsigned char> out;
    // Starts as a failure, so that the check below proves that a success resets it.
    ArchiveFailure why = ARCHIVE_ENTRY_DAMAGED;
    ASSERT_EQ(ArchiveExtract("FILE1.TXT", psw.c_str(), "password", &out, &why), 1);
    EXPECT_EQ(why, ARCHIVE_FAILURE_NONE);
    EXPECT_EQ(std::string(out.begin(), out.end()).substr(0, 5), "file1");
    // Through the file layer: a name with a folder is tried again as its base name, and the
    // reason is the telling one of the two tries.
    SetDataFile(psw.c_str());
    SetArchivePassword("");
    // The full name is not in the archive, which alone would read as missing. The base name
    // "FILE1.TXT" is there but encrypted, and that second cause is the one reported.
    EXPECT_EQ(VLoadFile("data\\FILE1.TXT", &out, &why), 0);
    EXPECT_EQ(why, ARCHIVE_PASSWORD_NEEDED);
    EXPECT_EQ(VLoadFile("data\\missing.txt", &out, &why), 0);
    EXPECT_EQ(why, ARCHIVE_ENTRY_MISSING);
    // The data file stays set; the new password alone makes the same request succeed, so it is
    // looked up at the time of the call.
    SetArchivePassword("password");
    EXPECT_EQ(VLoadFile("data\\FILE1.TXT", &out, &why), 1);
    EXPECT_EQ(why, ARCHIVE_FAILURE_NONE);
}

// Names outside ASCII: the OEM code page of DOS-made archives, UTF-8 of RAR for Unix and
// the Unicode names of later archives all list, extract and open.
TEST_F(Archive, NonAsciiNamesDecodeAsStored) {
    // The literals are split after a hex escape because the escape takes in every hex digit that
    // follows: "\x81" and "cher" written as one would read the "c" as part of the number.
    WriteRar("vork.dat", {{"B\x81"
                           "cher.aua",
                           ToBytes("oem"), 0},  // CP850 u-umlaut
                          {"pics\\\x9A"
                           "bersicht.jpg",
                           ToBytes("oem pic"), 2},  // CP850 U-umlaut
                          {"Gr\xC3\xBC\xC3\x9F"
                           "e.txt",
                           ToBytes("utf8"), 3}});
    std::vector<ArchiveEntryInfo> entries;
    ASSERT_EQ(ArchiveList("vork.dat", &entries), 1);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].utf8Name,
              "B\xC3\xBC"
              "cher.aua");
    // An entry carries its name twice. The stored byte 0x81 becomes C3 BC in utf8Name and the
    // single byte FC in name.
    EXPECT_EQ(entries[0].name,
              "B\xFC"
              "cher.aua");  // as the Latin-1 texts write it
    EXPECT_EQ(entries[1].utf8Name,
              "pics/\xC3\x9C"
              "bersicht.jpg");  // "\\" is read as "/"
    EXPECT_EQ(entries[2].utf8Name,
              "Gr\xC3\xBC\xC3\x9F"
              "e.txt");
    EXPECT_EQ(entries[2].name,
              "Gr\xFC\xDF"
              "e.txt");
    SetDataFile("vork.dat");
    // The same entry opens by its single-byte name and by its UTF-8 name, as the first two rows
    // show, and the case of the ASCII letters does not matter.
    struct {
        const char* asked;
        const char* bytes;
    } cases[] = {{"b\xFC"
                  "cher.AUA",
                  "oem"},
                 {"B\xC3\xBC"
                  "cher.aua",
                  "oem"},
                 {"pics/\xDC"
                  "bersicht.jpg",
                  "oem pic"},
                 {"GR\xFC\xDF"
                  "E.TXT",
                  "utf8"}};
    for (const auto& c : cases) {
        VFilePtr f(VOpen(c.asked, "rb"));
        ASSERT_TRUE(f) << c.asked;
        EXPECT_EQ(std::string(f->data, f->data + f->size), c.bytes) << c.asked;
    }
    ResetDataFile();

    const std::string unicode = RarSample("test_read_format_rar_unicode.rar");
    ASSERT_EQ(ArchiveList(unicode.c_str(), &entries), 1);
    const char kJapanese[] =
        "\xE8\xA1\xA8\xE3\x81\xA0\xE3\x82\x88/\xE6\xBC\xA2\xE5\xAD\x97\xE9\x95\xB7\xE3\x81\x84\xE3\x83\x95"
        "\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D"
        "long-filename-in-\xE6\xBC\xA2\xE5\xAD\x97.txt";
    bool listed = false;
    // Looks through the whole list, so the test does not rely on the place of the entry in the
    // sample.
    for (const auto& e : entries) listed = listed || e.utf8Name == kJapanese;
    EXPECT_TRUE(listed);
    std::vector<unsigned char> out;
    // The probe gives ARCHIVE_LATER for this same sample, yet this entry can be extracted: the
    // form describes the archive and does not rule out every entry in it.
    ASSERT_EQ(ArchiveExtract(kJapanese, unicode.c_str(), "", &out), 1);
    EXPECT_EQ(out.size(), 5u);
}

}  // namespace
