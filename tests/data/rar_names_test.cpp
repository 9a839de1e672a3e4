#include "data/rar_names.h"

#include <gtest/gtest.h>

#include "data/archive.h"
#include "data/code_pages.h"
#include "data_fixtures.h"
#include "platform/files.h"

namespace {

using namespace std::string_literals;

// "\xFC\xD0\xA0\xE2\x82\xAC.txt\xD0\x96\xD0\x97" (u-umlaut, Cyrillic Er, euro sign, ".txt",
// Cyrillic Zhe and Ze) in the Unicode form, one character told each of the four ways: a
// low byte, a low byte under the shared high byte 0x04, two bytes, a run of four copied
// from the single-byte name, and a run of two corrected by 0xD0 ("FG" + 0xD0 = 0x16, 0x17).
const std::string kUnicodeField = "???.txtFG\0"s + "\x04\x1B\xFC\x20\xAC\x20\x02\xC0\x80\xD0"s;
const char kUnicodeName[] = "\xC3\xBC\xD0\xA0\xE2\x82\xAC.txt\xD0\x96\xD0\x97";

std::string Decoded(const std::string& field, unsigned flags) {
    std::string utf8;
    for (uint32_t c :
         DecodeRarName(reinterpret_cast<const unsigned char*>(field.data()), field.size(), flags))
        AppendUtf8(&utf8, c);
    return utf8;
}

TEST(RarNames, NameFieldsDecodeAsTheirFormSays) {
    struct {
        std::string field;
        unsigned flags;
        const char* expected;
    } cases[] = {
        {"pics\\title.jpg", 0, "pics/title.jpg"},
        {"B\x81"
         "cher.aua",
         0,
         "B\xC3\xBC"
         "cher.aua"},  // CP850
        {"Gr\xC3\xBC\xC3\x9F"
         "e.txt",
         0,
         "Gr\xC3\xBC\xC3\x9F"
         "e.txt"},  // UTF-8 of RAR for Unix
        {"Gr\xC3\xBC\xC3\x9F"
         "e.txt",
         0x200,
         "Gr\xC3\xBC\xC3\x9F"
         "e.txt"},  // the Unicode flag without a zero: UTF-8 alone
        {kUnicodeField, 0x200, kUnicodeName},
        // Without the flag, what follows a zero is not the name.
        {kUnicodeField, 0, "???.txtFG"},
        // A Unicode form that tells nothing leaves the single-byte name.
        {"abc\0\x04"s, 0x200, "abc"},
        // A run longer than the single-byte name reads nothing past the field.
        {"ab\0\x00\xC0\x7F"s, 0x200, "ab"},
        // A surrogate pair, and a lone surrogate.
        {"??\0\x00\xA0\x3D\xD8\x00\xDE"s, 0x200, "\xF0\x9F\x98\x80"},
        {"?\0\x00\x80\x00\xD8"s, 0x200, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decoded(c.field, c.flags), c.expected) << c.field;
}

class RarNamesArchive : public ::testing::Test {
  protected:
    ScopedWorkDir dir;
};

TEST_F(RarNamesArchive, UnicodeFormsListAndExtractUnderTheirNames) {
    WriteRar("u.rar",
             {{"plain.txt", ToBytes("plain")}, {kUnicodeField, ToBytes("unicode"), 2, 20, 0, 0x200}});
    std::vector<RarStoredName> stored;
    ASSERT_TRUE(ReadRarStoredNames("u.rar", &stored));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].packedSize, 7u);
    std::vector<ArchiveEntryInfo> entries;
    ASSERT_EQ(ArchiveList("u.rar", &entries), 1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].utf8Name, "plain.txt");
    EXPECT_EQ(entries[1].utf8Name, kUnicodeName);
    // The Cyrillic letters are not in the issues' single-byte code page.
    EXPECT_EQ(entries[1].name, "\xFC?\x80.txt??");
    std::vector<unsigned char> out;
    ASSERT_EQ(ArchiveExtract(kUnicodeName, "u.rar", "", &out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "unicode");
}

TEST_F(RarNamesArchive, WalksStopWhereHeadersStopReading) {
    WriteRar("two.rar", {{"one.txt", ToBytes("1")}, {"two.txt", ToBytes("2")}});
    std::vector<unsigned char> bytes;
    ASSERT_EQ(LoadWholeFile("two.rar", &bytes), 1);
    // The second file header's CRC no longer matches: its name is not taken.
    const size_t second = 7 + 13 + 32 + 7 + 1;
    ASSERT_EQ(bytes[second + 2], 0x74);
    bytes[second + 32 + 1] ^= 0x20;
    WriteDiskFile("bad.rar", bytes);
    std::vector<RarStoredName> stored;
    ASSERT_TRUE(ReadRarStoredNames("bad.rar", &stored));
    ASSERT_EQ(stored.size(), 1u);
    WriteDiskFile("short.rar", Bytes(bytes.begin(), bytes.begin() + 12));
    EXPECT_FALSE(ReadRarStoredNames("short.rar", &stored));
    EXPECT_TRUE(stored.empty());
    EXPECT_FALSE(ReadRarStoredNames("missing.rar", &stored));
    // Encrypted headers hide every name.
    const std::string hidden = RarSample("rar3-comment-hpsw.rar");
    EXPECT_FALSE(ReadRarStoredNames(hidden.c_str(), &stored));
    // A self-extractor's program before the marker.
    Bytes sfx(3000, 'M');
    bytes = {};
    ASSERT_EQ(LoadWholeFile("two.rar", &bytes), 1);
    sfx.insert(sfx.end(), bytes.begin(), bytes.end());
    WriteDiskFile("sfx.exe", sfx);
    ASSERT_TRUE(ReadRarStoredNames("sfx.exe", &stored));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].codePoints, std::vector<uint32_t>({'t', 'w', 'o', '.', 't', 'x', 't'}));
}

}  // namespace
