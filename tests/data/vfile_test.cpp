/*
 * Exercises the layer that offers one set of calls for files on disk, in memory and in a built-in
 * table. The first tests drive memory files directly; later ones go through VOpen and check where
 * a name is found: the built-in table, the current folder, the data folder, then the container or
 * archive named by SetDataFile. The data file, the table and the keeping of expanded entries are
 * settings outside the VFile, so tests set them before opening and switch table and keeping off
 * again at the end.
 */
#include "data/vfile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/builtin_files.h"
#include "data/cr_container.h"
#include "data/lzrw3.h"
#include "data_fixtures.h"
#include "platform/files.h"
#include "portable.h"
#include "test_builtin_table.h"

namespace {

// A memory file over its own copy of text, with the trailing zero the layer promises.
VFilePtr MemoryFile(const std::string& text) {
    auto* f = new VFile;
    f->kind = VFILE_MEMORY;
    f->owned.assign(text.begin(), text.end());
    f->owned.push_back(0);
    // Taken only after push_back, which may move the buffer. The size leaves out the added zero,
    // so that reads end at the text.
    f->data = f->owned.data();
    f->size = static_cast<int>(text.size());
    return VFilePtr(f);
}

// Gets the length by seeking to the end and asking for the position, then reads everything as one
// element. The old position is lost.
std::string ReadAll(VFile* f) {
    std::string s;
    VSeek(f, 0, 2);
    int size = VTell(f);
    VSeek(f, 0, 0);
    s.resize(size);
    if (size > 0) VRead(s.data(), size, 1, f);
    return s;
}

struct SeekCase {
    int start, offset, origin, expected;
};

TEST(VFileMemory, SeekClampsAsTheTableSays) {
    // The limit depends on the origin. From the start or the current position the furthest place
    // is the last byte, so 5 + 5 in ten bytes gives 9 and not 10; only origin 2 can reach the end
    // itself, where 10 + 4 is cut to 10. Below zero becomes 0.
    const SeekCase cases[] = {
        {5, 3, 0, 3},  {5, -1, 0, 0}, {5, 10, 0, 9}, {5, 9, 0, 9},   {5, 11, 0, 9},  // from the start
        {5, 2, 1, 7},  {5, -9, 1, 0}, {5, 5, 1, 9},  {5, 4, 1, 9},                   // from here
        {5, 0, 2, 10}, {5, -3, 2, 7}, {5, 4, 2, 10}, {5, -20, 2, 0},                 // from the end
    };
    for (const auto& c : cases) {
        auto f = MemoryFile("0123456789");
        f->pos = c.start;
        EXPECT_EQ(VSeek(f.get(), c.offset, c.origin), 1);
        EXPECT_EQ(VTell(f.get()), c.expected) << "offset " << c.offset << " origin " << c.origin;
    }
    auto f = MemoryFile("0123456789");
    f->pos = 4;
    EXPECT_EQ(VSeek(f.get(), 1, 7), 0);
    EXPECT_EQ(VTell(f.get()), 4);
    auto empty = MemoryFile("");
    for (int origin = 0; origin < 3; ++origin) {
        VSeek(empty.get(), 5, origin);
        EXPECT_EQ(VTell(empty.get()), 0);
    }
}

TEST(VFileMemory, GetcGivesSignedBytesAndZeroAtTheEnd) {
    auto f = MemoryFile("A\xC8");
    EXPECT_EQ(VGetc(f.get()), 'A');
    // 0xC8 is 200, as a signed char 200 - 256 = -56. Reading at the end gives 0 and leaves the
    // position alone, so a caller needs VEof to tell the end from a zero byte in the file.
    EXPECT_EQ(VGetc(f.get()), -56);
    EXPECT_TRUE(VEof(f.get()));
    EXPECT_EQ(VGetc(f.get()), 0);
    EXPECT_EQ(VTell(f.get()), 2);
    EXPECT_TRUE(VEof(f.get()));
}

TEST(VFileMemory, ReadCountsWholeElements) {
    auto f = MemoryFile("0123456789");
    char buf[16] = {};
    EXPECT_EQ(VRead(buf, 4, 3, f.get()), 2);  // 10 bytes copied, the last element partial
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(VTell(f.get()), 10);
    EXPECT_EQ(VRead(buf, 1, 1, f.get()), 0);
    VSeek(f.get(), 7, 0);
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(VRead(buf, 2, 5, f.get()), 1);
    EXPECT_STREQ(buf, "789");
}

TEST(VFileMemory, ScanfLeavesPosBehindTheWord) {
    auto f = MemoryFile("  alpha beta");
    char word[64] = {};
    // The result is 0 even though a word was stored, so it is no count of conversions. The
    // position tells more: two spaces and five letters give 7, then one space and four letters
    // give 12.
    EXPECT_EQ(VScanf(f.get(), "%63s", word), 0);
    EXPECT_STREQ(word, "alpha");
    EXPECT_EQ(VTell(f.get()), 7);
    VScanf(f.get(), "%63s", word);
    EXPECT_STREQ(word, "beta");
    EXPECT_EQ(VTell(f.get()), 12);
    EXPECT_TRUE(VEof(f.get()));

    auto n = MemoryFile("\t0x1F rest");
    int value = 0;
    VScanf(n.get(), "%i", &value);
    EXPECT_EQ(value, 31);
    EXPECT_EQ(VTell(n.get()), 5);
}

TEST(VFileMemory, WritesDoNothing) {
    auto f = MemoryFile("abc");
    EXPECT_EQ(VPutc('x', f.get()), 0);
    EXPECT_EQ(VWrite("xy", 1, 2, f.get()), 0);
    EXPECT_EQ(ReadAll(f.get()), "abc");
}

// Builds the form VFindKey walks: zero-ended strings in turn, a key with a leading @ and then its
// value. The zero is pushed separately because += on a C string stops before it.
std::string KeyFile() {
    std::string s;
    for (const char* part :
         {"@width", "640", "@Scale", "0.25", "@hex", "0x10", "@octal", "010", "@word", "abc"}) {
        s += part;
        s.push_back('\0');
    }
    return s;
}

TEST(VFileKeys, FindsKeysWithoutCaseAndConverts) {
    auto f = MemoryFile(KeyFile());
    char value[256];
    EXPECT_EQ(VFindKey(f.get(), value, "WIDTH"), 1);
    EXPECT_STREQ(value, "640");
    int i = -1;
    float x = -1;
    EXPECT_EQ(VReadKeyInt(f.get(), &i, "hex"), 1);
    EXPECT_EQ(i, 16);
    EXPECT_EQ(VReadKeyInt(f.get(), &i, "octal"), 1);
    EXPECT_EQ(i, 8);
    // The key scale stands before octal, which was just found, so a search has to start from the
    // beginning of the file and not where the last one ended.
    EXPECT_EQ(VReadKeyFloat(f.get(), &x, "scale"), 1);
    EXPECT_FLOAT_EQ(x, 0.25f);
    i = 7;
    EXPECT_EQ(VReadKeyInt(f.get(), &i, "word"), 1);  // found, even though it is no number
    EXPECT_EQ(i, 7);
    EXPECT_EQ(VFindKey(f.get(), value, "height"), 0);
    EXPECT_EQ(VReadKeyInt(f.get(), &i, "height"), 0);
}

// Where a key is expected, a string without @ ends the walk with 0, so the @width pair behind it
// is not reached.
TEST(VFileKeys, FirstStringNotAKeyEndsTheSearch) {
    std::string s = std::string("width\0") + "640" + '\0' + "@width" + '\0' + "1" + '\0';
    auto f = MemoryFile(std::string(s.data(), s.size()));
    char value[256];
    EXPECT_EQ(VFindKey(f.get(), value, "width"), 0);
}

TEST(VFileKeys, LongStringsAreCutWithoutLosingTheirPlace) {
    // The value is longer than the 256-byte buffer, which takes 255 characters and a zero. The
    // other 345 must still be read past: taken for the next string, they would have no @ and end
    // the search before @next.
    std::string longValue(600, 'v');
    std::string s = std::string("@long") + '\0' + longValue + '\0' + "@next" + '\0' + "42" + '\0';
    auto f = MemoryFile(s);
    char value[256];
    EXPECT_EQ(VFindKey(f.get(), value, "long"), 1);
    EXPECT_EQ(std::strlen(value), 255u);
    int n = 0;
    EXPECT_EQ(VReadKeyInt(f.get(), &n, "next"), 1);
    EXPECT_EQ(n, 42);
}

TEST(VFileKeys, UnterminatedLastStringKeepsItsLastCharacter) {
    std::string s = std::string("@k") + '\0' + "xyz";
    char value[256];
    auto f = MemoryFile(s);
    EXPECT_EQ(VFindKey(f.get(), value, "k"), 1);
    EXPECT_STREQ(value, "xyz");

    // The same bytes through stdio, where the end reads as -1 and not as the 0 of a memory file.
    // The search must end the last string on either, and must also stop when the key is missing.
    ScopedWorkDir dir;
    WriteDiskFile("keys.bin", ToBytes(s));
    VFilePtr disk(VOpen("keys.bin", "rb"));
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->kind, VFILE_STDIO);
    EXPECT_EQ(VFindKey(disk.get(), value, "k"), 1);
    EXPECT_STREQ(value, "xyz");
    EXPECT_EQ(VFindKey(disk.get(), value, "missing"), 0);
}

TEST(VFileDisk, BehavesAsStdio) {
    ScopedWorkDir dir;
    WriteDiskFile("plain.bin", std::string("A\xC8"));
    VFilePtr f(VOpen("plain.bin", "rb"));
    ASSERT_TRUE(f);
    EXPECT_EQ(VGetc(f.get()), 'A');
    // Disk files keep the manner of fgetc: bytes are 0 to 255, the end is -1, and VEof turns true
    // only after a read has failed. A memory file gives -56 here and is at its end right after the
    // last byte.
    EXPECT_EQ(VGetc(f.get()), 200);
    EXPECT_FALSE(VEof(f.get()));
    EXPECT_EQ(VGetc(f.get()), -1);
    EXPECT_TRUE(VEof(f.get()));
    VSeek(f.get(), 0, 2);
    EXPECT_EQ(VTell(f.get()), 2);
    EXPECT_EQ(VClose(f.release()), 0);
}

class VFileLookup : public ::testing::Test {
  protected:
    ScopedWorkDir dir;
};

TEST_F(VFileLookup, LooseFilesOverrideTheContainerInOrder) {
    // b.txt lies in three places and the current folder wins; a.txt lies in two and the data
    // folder wins. The kind shows the source as well: stdio for loose files, memory for entries.
    WriteContainer("vork.dat", {{"a.txt", ToBytes("container a")},
                                {"b.txt", ToBytes("container b"), 3},
                                {"c.txt", ToBytes("container c")}});
    WriteDiskFile("data/a.txt", "data a");
    WriteDiskFile("data/b.txt", "data b");
    WriteDiskFile("b.txt", "current b");
    SetDataFile("vork.dat");
    ASSERT_TRUE(DataFileFound());
    struct {
        const char* name;
        const char* expected;
        int kind;
    } cases[] = {
        {"a.txt", "data a", VFILE_STDIO},
        {"b.txt", "current b", VFILE_STDIO},
        {"c.txt", "container c", VFILE_MEMORY},
        {"C.TXT", "container c", VFILE_MEMORY},
    };
    for (const auto& c : cases) {
        VFilePtr f(VOpen(c.name, "rb"));
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->kind, c.kind) << c.name;
        EXPECT_EQ(ReadAll(f.get()), c.expected) << c.name;
    }
    EXPECT_FALSE(VOpen("d.txt", "rb"));
}

TEST_F(VFileLookup, NamesIgnoreCaseAndSeparatorsPreferringTheExactOne) {
    WriteDiskFile("data/vork.dat", "lower");
    WriteDiskFile("Data/Sub/Pic.JPG", "mixed");
    WriteDiskFile("same.txt", "exact lower");
#ifdef _WIN32
    // The file system itself ignores case there: both spellings name one file.
    const char* upper = "exact lower";
#else
    // With both spellings on disk, each must open its own file; a search that only ignored case
    // could return either.
    WriteDiskFile("Same.txt", "exact upper");
    const char* upper = "exact upper";
#endif
    struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"DATA\\Vork.DAT", "lower"},     {"data/VORK.dat", "lower"},
        {"data\\sub\\pic.jpg", "mixed"},  // "data" exists but lacks sub: the other spelling has it
        {"same.txt", "exact lower"},     {"Same.txt", upper},
    };
    for (const auto& c : cases) {
        VFilePtr f(VOpen(c.name, "rb"));
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(ReadAll(f.get()), c.expected) << c.name;
    }
    std::filesystem::create_directories("folder.txt");
    EXPECT_FALSE(VOpen("folder.txt", "rb"));
}

TEST_F(VFileLookup, IssueNamesFindLooseFilesWithUtf8Names) {
    // As a zip or RAR tool unpacks an issue on Linux: UTF-8 names where the issue has
    // Windows-1252.
    WriteDiskFile(PathFromUtf8("Gr\xC3\xBC\xC3\x9F"
                               "e.bmp"),
                  "greetings");
    WriteDiskFile(PathFromUtf8("data/\xC3\x84rger/\xC5\x93uvre.txt"), "work");
    WriteDiskFile(PathFromUtf8("\xE2\x82\xAC.txt"), "euro");
    struct {
        const char* name;
        const char* expected;  // null: not found
    } cases[] = {
        {"Gr\xFC\xDF"
         "e.bmp",
         "greetings"},
        {"GR\xDC\xDF"
         "E.BMP",
         "greetings"},  // Latin-1 letters without case
        {"gr\xC3\x9C\xC3\x9F"
         "e.bmp",
         "greetings"},                             // the name in UTF-8 too
        {"DATA\\\xE4rger\\\x8Cuvre.TXT", "work"},  // folders as well; Windows-1252 has the OE
        {"\xC4rger\\\x9Cuvre.txt", "work"},        // found under the data folder
        {"\x80.txt", "euro"},
        {"Gr\xFC\xDF"
         "e.jpg",
         nullptr},
        {"Gru\xDF"
         "e.bmp",
         nullptr},  // a plain u is another letter
        {"Gr\xFC"
         "sse.bmp",
         nullptr},  // and so is ss
    };
    // Names have to be compared as letters and not as bytes. For example 0x8C is Œ (U+0152) in
    // Windows-1252 and must meet œ (U+0153), stored as C5 93, across both encoding and case.
    for (const auto& c : cases) {
        VFilePtr f(VOpen(c.name, "rb"));
        if (!c.expected) {
            EXPECT_FALSE(f) << c.name;
            continue;
        }
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(ReadAll(f.get()), c.expected) << c.name;
    }
}

TEST_F(VFileLookup, RetriesWithTheBaseName) {
    WriteContainer("vork.dat", {{"dos.fnt", ToBytes("font")}});
    SetDataFile("vork.dat");
    // The whole name matches nothing, so the part behind the last separator, of either kind, is
    // tried: dos.fnt. A name that ends in a separator leaves nothing to try and is not found.
    VFilePtr f(VOpen("DATA\\dos.fnt", "rb"));
    ASSERT_TRUE(f);
    EXPECT_EQ(ReadAll(f.get()), "font");
    VFilePtr g(VOpen("fonts/more\\dos.fnt", "rb"));
    EXPECT_TRUE(g);
    EXPECT_FALSE(VOpen("DATA\\", "rb"));
}

TEST_F(VFileLookup, WriteModesGoToDiskOnly) {
    WriteContainer("vork.dat", {{"saved.htm", ToBytes("in container")}});
    SetDataFile("vork.dat");
    // Updating needs a file on disk, so the entry in the container does not count here, though
    // plain reading would find it.
    EXPECT_FALSE(VOpen("saved.htm", "r+b"));
    VFilePtr f(VOpen("saved.htm", "w+b"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, VFILE_STDIO);
    EXPECT_EQ(VWrite("new", 1, 3, f.get()), 3);
    EXPECT_EQ(VPutc('!', f.get()), '!');
    f.reset();
    EXPECT_EQ(ReadDiskFile("saved.htm"), ToBytes("new!"));
    // Update mode, here in capitals, must not empty the file: its first byte is still n. Plain wb
    // is refused, even for a file that exists.
    VFilePtr u(VOpen("SAVED.HTM", "R+B"));
    ASSERT_TRUE(u);
    EXPECT_EQ(VGetc(u.get()), 'n');
    EXPECT_FALSE(VOpen("saved.htm", "wb"));
}

TEST_F(VFileLookup, CreatingRefusesASymbolicLink) {
    // An issue folder could carry a link named like a saved article, pointing elsewhere.
    WriteDiskFile("elsewhere.txt", "keep");
    if (!vtest::MakeSymlink("elsewhere.txt", "saved.htm"))
        GTEST_SKIP() << "this system makes no symbolic links";
    EXPECT_FALSE(VOpen("saved.htm", "w+b"));
    EXPECT_EQ(ReadDiskFile("elsewhere.txt"), ToBytes("keep"));
    // A link to nothing needs its own check: an ordinary open for writing follows it and creates
    // the target.
    ASSERT_TRUE(vtest::MakeSymlink("missing-target.txt", "dangling.htm"));
    EXPECT_FALSE(VOpen("dangling.htm", "w+b"));
    EXPECT_FALSE(std::filesystem::exists("missing-target.txt"));
}

TEST_F(VFileLookup, DataFileFoundNeedsAContainerOrAnArchive) {
    WriteDiskFile("text.dat", "neither");
    WriteContainer("empty.dat", {}, "crdata00");
    WriteRar("issue.rar", {{"vork.cfg", ToBytes("x")}});
    struct {
        const char* path;
        int found;
    } cases[] = {{"missing.dat", 0}, {"text.dat", 0}, {"empty.dat", 1}, {"issue.rar", 1}, {"ISSUE.RAR", 1}};
    // The content decides, not the ending: text.dat is refused, while a container without entries
    // still counts.
    for (const auto& c : cases) {
        SetDataFile(c.path);
        EXPECT_EQ(DataFileFound(), c.found) << c.path;
    }
}

TEST_F(VFileLookup, ArchiveEntriesBecomeMemoryFiles) {
    // A RAR archive under the name vork.dat is still read as an archive. The text has 12 bytes, so
    // data[12] is the zero kept behind the content and outside the size.
    WriteRar("vork.dat", {{"articles\\one.aua", ToBytes("article text")}});
    SetDataFile("vork.dat");
    VFilePtr f(VOpen("ARTICLES/One.aua", "rb"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, VFILE_MEMORY);
    EXPECT_EQ(f->size, 12);
    EXPECT_EQ(f->data[12], 0);
    EXPECT_EQ(ReadAll(f.get()), "article text");
}

TEST_F(VFileLookup, KeptEntriesAreExpandedOnce) {
    // The archive is read afresh for every extraction: rewritten with other bytes, only a
    // new read sees them.
    WriteRar("vork.dat", {{"Dir\\p.txt", ToBytes("first")}});
    SetDataFile("vork.dat");
    VKeepEntries(1);
    EXPECT_EQ(ReadAll(VFilePtr(VOpen("dir/p.txt", "rb")).get()), "first");
    // The miss is remembered too: the second archive holds missing.txt, yet the name is still not
    // found while keeping is on.
    EXPECT_FALSE(VOpen("missing.txt", "rb"));
    WriteRar("vork.dat", {{"Dir\\p.txt", ToBytes("later")}, {"missing.txt", ToBytes("now here")}});
    VFilePtr again(VOpen("DIR\\P.TXT", "rb"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size, 5);
    EXPECT_EQ(again->data[5], 0);
    EXPECT_EQ(ReadAll(again.get()), "first");
    EXPECT_FALSE(VOpen("missing.txt", "rb"));
    VKeepEntries(0);
    EXPECT_EQ(ReadAll(VFilePtr(VOpen("dir/p.txt", "rb")).get()), "later");

    // Another data file drops what was kept of the last one.
    WriteContainer("c.dat", {{"dir\\p.txt", ToBytes("packed packed"), 3}});
    VKeepEntries(1);
    // Keeping stays on across the change, so the same name must not return the bytes held from
    // vork.dat. The second open checks that the kept copy equals the freshly expanded one.
    SetDataFile("c.dat");
    EXPECT_EQ(ReadAll(VFilePtr(VOpen("dir/p.txt", "rb")).get()), "packed packed");
    EXPECT_EQ(ReadAll(VFilePtr(VOpen("dir/p.txt", "rb")).get()), "packed packed");
    SetDataFile("vork.dat");
    EXPECT_EQ(ReadAll(VFilePtr(VOpen("dir/p.txt", "rb")).get()), "later");
    VKeepEntries(0);
}

// Twenty names pointing at one compressed block, as a hostile directory may have them:
// the block is expanded and kept once, not once per name.
TEST_F(VFileLookup, KeptEntriesThatShareABlockAreKeptOnce) {
    const Bytes text(1 << 20, 'x');
    std::vector<unsigned char> packed;
    Lzrw3Compress(text.data(), static_cast<int>(text.size()), &packed);
    // The file is 16 bytes of header, the packed block, then twenty directory records of 80 bytes.
    // Each record gives offset 16 and the same sizes, so only the names differ.
    Bytes file(16 + packed.size());
    std::copy(packed.begin(), packed.end(), file.begin() + 16);
    CrHeader header{};
    std::memcpy(header.magic, "CRDATA00", 8);
    header.directoryOffset = static_cast<int>(file.size());
    header.entryCount = 20;
    CrPutHeader(header, file.data());
    for (int i = 0; i < 20; ++i) {
        CrEntry entry{
            16, CR_METHOD_LZRW3, static_cast<int>(packed.size()), static_cast<int>(text.size()), {}};
        std::snprintf(entry.name, sizeof entry.name, "alias%d.txt", i);
        unsigned char raw[80];
        CrPutEntry(entry, raw);
        file.insert(file.end(), raw, raw + 80);
    }
    WriteDiskFile("vork.dat", std::string(file.begin(), file.end()));
    SetDataFile("vork.dat");
    VKeepEntries(1);
    for (int i = 0; i < 20; ++i) {
        VFilePtr f(VOpen(("alias" + std::to_string(i) + ".txt").c_str(), "rb"));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->size, 1 << 20);
        EXPECT_EQ(f->data[12345], 'x');
    }
    // One block of 1048576 bytes and its trailing zero make 1048577; a copy for each name would
    // come to twenty times that.
    EXPECT_EQ(VKeptEntryBytes(), text.size() + 1);
    VKeepEntries(0);
}

// Distinct large entries: what is kept stays near the budget instead of growing with
// every entry, and the newest is kept even when it alone passes the budget.
TEST_F(VFileLookup, KeptEntriesStayWithinTheirBudget) {
    std::vector<CrFixtureEntry> entries;
    const size_t size = size_t(24) << 20;
    for (int i = 0; i < 4; ++i)
        entries.push_back({"big" + std::to_string(i) + ".bin", Bytes(size, char('a' + i)), 3});
    entries.push_back({"huge.bin", Bytes(size * 3, 'h'), 3});
    WriteContainer("vork.dat", entries);
    SetDataFile("vork.dat");
    VKeepEntries(1);
    // Two entries of 24 MiB make 48 MiB; a third would make 72 and pass the limit of 64, so room
    // has to be made for it. After the fourth open two are held, each with its trailing zero.
    for (int i = 0; i < 4; ++i) {
        VFilePtr f(VOpen(("big" + std::to_string(i) + ".bin").c_str(), "rb"));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->data[size / 2], 'a' + i);
        EXPECT_LE(VKeptEntryBytes(), size_t(64) << 20);
    }
    EXPECT_EQ(VKeptEntryBytes(), 2 * (size + 1));
    // At 72 MiB this entry is over the limit alone. It is kept all the same and the others are
    // dropped, which leaves 3 * size and one zero byte.
    VFilePtr huge(VOpen("huge.bin", "rb"));
    ASSERT_TRUE(huge);
    EXPECT_EQ(VKeptEntryBytes(), 3 * size + 1);
    // What was dropped reads as before.
    VFilePtr first(VOpen("big0.bin", "rb"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data[0], 'a');
    VKeepEntries(0);
    EXPECT_EQ(VKeptEntryBytes(), 0u);
}

class VFileBuiltin : public VFileLookup {
  protected:
    // The table outlives a test, so TearDown takes it away; otherwise later tests could find its
    // names before their own files. GoogleTest runs TearDown after a failed assertion too.
    void SetUp() override { SetBuiltinTable(kTestBuiltinTable, sizeof kTestBuiltinTable); }
    void TearDown() override { SetBuiltinTable(nullptr, 0); }
};

TEST_F(VFileBuiltin, OpensFilesFromTheTableFirst) {
    WriteDiskFile("shadow.txt", "loose");
    struct {
        const char* name;
        const char* expected;
    } cases[] = {{"readme.txt", "built in readme\n"},
                 {"SUB\\inner.TXT", "inner file"},
                 {"sub/Inner.txt", "inner file"},
                 {"shadow.txt", "from the table"}};
    for (const auto& c : cases) {
        VFilePtr f(VOpen(c.name, "rb"));
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->kind, VFILE_BUILTIN);
        EXPECT_EQ(ReadAll(f.get()), c.expected);
    }
    VFilePtr f(VOpen("readme.txt", "rb"));
    char word[64];
    // Scanning works on built-in files as on memory files: three words of 5, 2 and 6 letters and
    // the two spaces between them put the position at 15 of 16 bytes.
    VScanf(f.get(), "%63s", word);
    VScanf(f.get(), "%63s", word);
    VScanf(f.get(), "%63s", word);
    EXPECT_STREQ(word, "readme");
    EXPECT_EQ(VTell(f.get()), 15);  // just behind the word, before the line end
    // Without the table the same name falls through to the loose file it had hidden.
    SetBuiltinTable(nullptr, 0);
    VFilePtr loose(VOpen("shadow.txt", "rb"));
    ASSERT_TRUE(loose);
    EXPECT_EQ(ReadAll(loose.get()), "loose");
}

}  // namespace
