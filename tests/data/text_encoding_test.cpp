/*
 * Checks how text files are recognised by their bytes and brought to the single-byte form the
 * reader draws. Recognition only looks at the bytes, while ReaderTextOf rewrites the vector it is
 * given and can fill a Utf8Conversion with what it could not carry over. A separate search gives
 * the line and word of UTF-8 that came without its mark.
 */
#include "data/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const std::string& s) {
    return std::vector<unsigned char>(s.begin(), s.end());
}

std::string Text(const std::vector<unsigned char>& b) {
    return std::string(b.begin(), b.end());
}

const std::string kMark = "\xEF\xBB\xBF";

TEST(TextEncoding, TheFirstBytesTellTheEncoding) {
    // The length goes along with the pointer because the UTF-16 samples hold zero bytes, which
    // would end a C string. Two zeros at the end, as in the last sample, are not enough to make a
    // file UTF-16.
    const struct {
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {"topic news News\n", TEXT_SINGLE_BYTE},
        {"", TEXT_SINGLE_BYTE},
        {"caf\xE9", TEXT_SINGLE_BYTE},
        {kMark + "caf\xC3\xA9", TEXT_UTF8_BOM},
        {kMark, TEXT_UTF8_BOM},
        {std::string("\xFF\xFEt\0o\0", 6), TEXT_UTF16},
        {std::string("\xFE\xFF\0t\0o", 6), TEXT_UTF16},
        {std::string("t\0o\0p\0i\0c\0", 10), TEXT_UTF16},  // little-endian without its mark
        {std::string("\0t\0o\0p\0i\0c", 10), TEXT_UTF16},  // big-endian without its mark
        {std::string("ab\0\0", 4), TEXT_SINGLE_BYTE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.encoding,
                  TextFileEncoding(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()))
            << c.bytes;
}

TEST(TextEncoding, UTF8AfterItsMarkBecomesTheBytesTheReaderDraws) {
    // é and ï are Latin-1, the en dash and the euro sign Windows-1252; ő and the arrow are
    // neither.
    auto bytes =
        Bytes(kMark + "caf\xC3\xA9 na\xC3\xAFve\n\xE2\x80\x93 5\xE2\x82\xAC\nK\xC5\x91r \xE2\x86\x92 \xFF.");
    Utf8Conversion conversion;
    // An unmappable character becomes one question mark, so ő (C5 91, U+0151) and the arrow count
    // 2, and the first of them is reported. Lines count from 1: two line ends come before it,
    // giving 3.
    ASSERT_TRUE(ReaderTextOf(&bytes, &conversion));
    EXPECT_EQ("caf\xE9 na\xEFve\n\x96 5\x80\nK?r ? \xFF.", Text(bytes));
    EXPECT_EQ(2, conversion.unmapped);
    EXPECT_EQ(0x151u, conversion.firstUnmapped);
    EXPECT_EQ(3, conversion.firstUnmappedLine);
    EXPECT_EQ(1, conversion.invalid);  // the lone 0xFF stays as it is
    EXPECT_EQ(3, conversion.firstInvalidLine);
}

TEST(TextEncoding, OtherFilesStayAsTheyAreAndUTF16IsRefused) {
    auto single = Bytes("caf\xE9 \xC3\xA9");
    EXPECT_TRUE(ReaderTextOf(&single));
    EXPECT_EQ("caf\xE9 \xC3\xA9", Text(single));
    auto utf16 = Bytes(std::string("\xFF\xFEt\0", 4));
    EXPECT_FALSE(ReaderTextOf(&utf16));
    EXPECT_EQ(4u, utf16.size());
}

TEST(TextEncoding, UTF8WithoutItsMarkIsFoundWithItsLineAndWord) {
    const struct {
        std::string bytes;
        int line;
        const char* word;
    } cases[] = {
        {"plain\nwords <b>caf\xC3\xA9</b> here\n", 2, "caf\xC3\xA9"},
        {"plain ASCII only\n", 0, ""},
        {"Windows-1252 caf\xE9 na\xEFve\n", 0, ""},
        // One byte no UTF-8 holds makes the file single bytes, however much else fits.
        {"caf\xC3\xA9\nna\xEFve", 0, ""},
        {kMark + "caf\xC3\xA9", 0, ""},
    };
    for (const auto& c : cases) {
        std::string word;
        EXPECT_EQ(c.line, Utf8WithoutMarkLine(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                              c.bytes.size(), &word))
            << c.bytes;
        EXPECT_EQ(c.word, word) << c.bytes;
    }
}

}  // namespace
