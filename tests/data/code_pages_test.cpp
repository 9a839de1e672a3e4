/*
 * Checks the conversions between UTF-8 and the single-byte Windows-1252 code page in both
 * directions. Utf8OfMixedText accepts whatever bytes it is given and returns valid UTF-8, while
 * SingleByteOfUtf8 can fail and reports it. DecodeUtf8 and CodePointOfByte serve to check the
 * first of these byte by byte.
 */
#include "data/code_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MixedText, ValidUtf8StaysAndOtherBytesReadAsWindows1252) {
    // The choice is made for each character and not for the whole text: in the path below C3 B6
    // stays as it is, while the lone D6 after it becomes C3 96.
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e.bmp",
         "Gr\xC3\xBC\xC3\x9F"
         "e.bmp"},
        {"Gr\xFC\xDF"
         "e.bmp",
         "Gr\xC3\xBC\xC3\x9F"
         "e.bmp"},
        {"\x80 \x85 \x9F", "\xE2\x82\xAC \xE2\x80\xA6 \xC5\xB8"},
        {"\x81", "\xC2\x81"},  // undefined there: kept as its own code point
        {"/home/j\xC3\xB6rg/\xD6l.txt", "/home/j\xC3\xB6rg/\xC3\x96l.txt"},
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},  // a cut sequence is two single bytes
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},      // an overlong form is not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8OfMixedText(c.text), c.expected) << c.text;
    EXPECT_EQ(Utf8OfMixedText(nullptr), "");
}

TEST(MixedText, EveryByteComesOutAsValidUtf8) {
    std::string all;
    // Starts at 1 because a zero byte would end the C string.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::vector<uint32_t> decoded;
    ASSERT_TRUE(DecodeUtf8(Utf8OfMixedText(all.c_str()), &decoded));
    // In rising order no lead byte is followed by a continuation byte, so no two bytes join into
    // one character and 255 bytes give 255 code points.
    ASSERT_EQ(decoded.size(), all.size());
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(decoded[static_cast<size_t>(b - 1)], CodePointOfByte(static_cast<unsigned char>(b))) << b;
}

TEST(SingleByteNames, Utf8NamesBecomeWindows1252WhereThatCodePageHasThem) {
    struct {
        const char* utf8;
        bool converts;
        const char* expected;
    } cases[] = {
        {"pics\\title.jpg", true, "pics\\title.jpg"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e.bmp",
         true,
         "Gr\xFC\xDF"
         "e.bmp"},
        {"\xE2\x82\xAC"
         "uro.txt",
         true,
         "\x80"
         "uro.txt"},
        {"\xD0\x9C\xD0\xB8\xD1\x80.txt", false, ""},  // Cyrillic
        {"Gr\xFC\xDF"
         "e.bmp",
         false, ""},  // already single bytes
    };
    for (const auto& c : cases) {
        // The filled string shows that a failed conversion leaves the caller's text alone.
        std::string out = "untouched";
        EXPECT_EQ(SingleByteOfUtf8(c.utf8, &out), c.converts ? 1 : 0) << c.utf8;
        EXPECT_EQ(out, c.converts ? std::string(c.expected) : "untouched") << c.utf8;
    }
}

}  // namespace
