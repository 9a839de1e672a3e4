#include "data/code_pages.h"

namespace {

// 0x80-0x9F of Windows-1252; 0 marks the five bytes it leaves undefined.
const uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// 0x80-0xFF of code page 850.
const uint16_t kOem850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Code page 437 as the PC text screen shows it: 0x01-0x1F are the symbols of the screen
// font, not control codes (0x00 is a blank cell).
const uint16_t kScreenLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
const uint16_t kScreenHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// 0x80 gives 0x20AC from the table. 0x81 has a 0 there and comes back as 0x81, so no byte is lost.
uint32_t CodePointOfByte(unsigned char byte) {
    if (byte < 0x80 || byte > 0x9F) return byte;
    uint16_t mapped = kWindows1252High[byte - 0x80];
    return mapped ? mapped : byte;
}

// Outside 0x80-0x9F a Latin-1 code point is its own byte. The rest are searched for in the table,
// so U+20AC gives 0x80, while U+0080 gives -1 because no byte maps to it.
int ByteOfCodePoint(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i) {
        // An undefined slot stands for its own byte value, as in CodePointOfByte, so that the two
        // functions stay inverse.
        uint32_t mapped = kWindows1252High[i] ? kWindows1252High[i] : 0x80u + i;
        if (mapped == codePoint) return 0x80 + i;
    }
    return -1;
}

uint32_t CodePointOfOemByte(unsigned char byte) {
    return byte < 0x80 ? byte : kOem850High[byte - 0x80];
}

uint32_t CodePointOfScreenByte(unsigned char byte) {
    if (byte < 0x20) return kScreenLow[byte];
    if (byte == 0x7F) return 0x2302;
    return byte < 0x80 ? byte : kScreenHigh[byte - 0x80];
}

int ScreenByteOfCodePoint(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
    if (codePoint == 0) return 0;
    for (int b = 1; b < 256; ++b) {
        if (b != 0x20 && CodePointOfScreenByte(static_cast<unsigned char>(b)) == codePoint) return b;
    }
    return -1;
}

// Surrogates and values above 0x10FFFF have no UTF-8 form and become U+FFFD. U+20AC takes three
// bytes: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
void AppendUtf8(std::string* out, uint32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

size_t Utf8SequenceAt(const unsigned char* bytes, size_t size, uint32_t* c) {
    if (size == 0) return 0;
    unsigned char lead = bytes[0];
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || size <= static_cast<size_t>(extra)) return 0;
    uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = bytes[k];
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *c = value;
    return static_cast<size_t>(extra) + 1;
}

namespace {

size_t SequenceInText(const std::string& text, size_t i, uint32_t* c) {
    return Utf8SequenceAt(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i, c);
}

}  // namespace

bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* codePoints) {
    codePoints->clear();
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        size_t length = SequenceInText(text, i, &c);
        if (length == 0) return false;
        codePoints->push_back(c);
        i += length;
    }
    return true;
}

uint32_t NextMixedCodePoint(const std::string& text, size_t* i) {
    const unsigned char first = static_cast<unsigned char>(text[*i]);
    if (first < 0x80) {  // most names are plain ASCII
        ++*i;
        return first;
    }
    uint32_t c = 0;
    size_t length = SequenceInText(text, *i, &c);
    if (length == 0) {
        c = CodePointOfByte(first);
        length = 1;
    }
    *i += length;
    return c;
}

std::string Utf8OfMixedText(const char* text) {
    std::string out;
    if (!text) return out;
    const std::string bytes = text;
    for (size_t i = 0; i < bytes.size();) AppendUtf8(&out, NextMixedCodePoint(bytes, &i));
    return out;
}

int SingleByteOfUtf8(const std::string& utf8, std::string* out) {
    std::vector<uint32_t> codePoints;
    if (!DecodeUtf8(utf8, &codePoints)) return 0;
    std::string bytes;
    for (uint32_t c : codePoints) {
        int byte = ByteOfCodePoint(c);
        if (byte < 0) return 0;
        bytes.push_back(static_cast<char>(byte));
    }
    *out = bytes;
    return 1;
}

uint32_t FoldLetterCase(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x0160 || c == 0x0152 || c == 0x017D) return c + 1;
    if (c == 0x0178) return 0xFF;
    return c;
}
