#include "data/code_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MixedText, ValidUtf8StaysAndOtherBytesReadAsWindows1252) {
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
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::vector<uint32_t> decoded;
    ASSERT_TRUE(DecodeUtf8(Utf8OfMixedText(all.c_str()), &decoded));
    ASSERT_EQ(decoded.size(), all.size());
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(decoded[static_cast<size_t>(b - 1)], CodePointOfByte(static_cast<unsigned char>(b))) << b;
}

}  // namespace
