/*
 * Tells from a file's bytes which encoding it uses and turns marked UTF-8 into Windows-1252 bytes.
 * ReaderTextOf and Utf8WithoutMarkLine both start from TextFileEncoding; the first converts, the
 * second only reports where unmarked UTF-8 begins.
 */
#include "data/text_encoding.h"

#include "data/code_pages.h"

const char* const kUtf16Refusal =
    "is saved as UTF-16, which the reader does not read: save it as UTF-8 or as ANSI (Windows-1252)";

namespace {

// Looks at every second byte from parity on, at most 64 of them, so only the first 128 bytes or so
// decide. Having nothing to look at counts as no.
bool AllZeroAt(const unsigned char* bytes, size_t size, size_t parity) {
    size_t checked = 0;
    for (size_t i = parity; i < size && checked < 64; i += 2, ++checked) {
        if (bytes[i] != 0) return false;
    }
    return checked > 0;
}

bool AllPlainAt(const unsigned char* bytes, size_t size, size_t parity) {
    size_t checked = 0;
    for (size_t i = parity; i < size && checked < 64; i += 2, ++checked) {
        if (bytes[i] == 0 || bytes[i] > 0x7E) return false;
    }
    return checked > 0;
}

}  // namespace

TextEncoding TextFileEncoding(const unsigned char* bytes, size_t size) {
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return TEXT_UTF8_BOM;
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return TEXT_UTF16;
    // Without its mark: the first letters, each with a zero byte beside it.
    if (size >= 4 && ((AllPlainAt(bytes, size, 0) && AllZeroAt(bytes, size, 1)) ||
                      (AllZeroAt(bytes, size, 0) && AllPlainAt(bytes, size, 1))))
        return TEXT_UTF16;
    return TEXT_SINGLE_BYTE;
}

bool ReaderTextOf(std::vector<unsigned char>* bytes, Utf8Conversion* conversion) {
    Utf8Conversion local;
    Utf8Conversion& info = conversion ? *conversion : local;
    info = Utf8Conversion{};
    switch (TextFileEncoding(bytes->data(), bytes->size())) {
        case TEXT_SINGLE_BYTE:
            return true;
        case TEXT_UTF16:
            return false;
        case TEXT_UTF8_BOM:
            break;
    }
    const unsigned char* in = bytes->data();
    const size_t size = bytes->size();
    std::vector<unsigned char> out;
    // A character never takes more bytes in the output than it did in the input, so this
    // reservation is enough.
    out.reserve(size);
    int line = 1;
    for (size_t i = 3; i < size;) {
        if (in[i] < 0x80) {
            if (in[i] == '\n') ++line;
            out.push_back(in[i++]);
            continue;
        }
        uint32_t c = 0;
        size_t length = Utf8SequenceAt(in + i, size - i, &c);
        if (length == 0) {
            if (info.invalid++ == 0) info.firstInvalidLine = line;
            // Only one byte is passed over, so a valid sequence right after a bad byte is still
            // recognised.
            out.push_back(in[i++]);
            continue;
        }
        int byte = ByteOfCodePoint(c);
        if (byte < 0) {
            if (info.unmapped++ == 0) {
                info.firstUnmapped = c;
                info.firstUnmappedLine = line;
            }
            byte = '?';
        }
        out.push_back(static_cast<unsigned char>(byte));
        i += length;
    }
    bytes->swap(out);
    return true;
}

int Utf8WithoutMarkLine(const unsigned char* bytes, size_t size, std::string* word) {
    if (TextFileEncoding(bytes, size) != TEXT_SINGLE_BYTE) return 0;
    int line = 1, firstLine = 0;
    size_t firstAt = 0;
    for (size_t i = 0; i < size;) {
        if (bytes[i] < 0x80) {
            if (bytes[i] == '\n') ++line;
            ++i;
            continue;
        }
        uint32_t c = 0;
        size_t length = Utf8SequenceAt(bytes + i, size - i, &c);
        if (length < 2) return 0;  // a byte no UTF-8 holds: single bytes after all
        if (firstLine == 0) {
            firstLine = line;
            firstAt = i;
        }
        i += length;
    }
    if (firstLine && word) {
        // The word grows both ways up to a space, a control byte or a tag bracket: in
        // "<b>Café</b>" it starts at the é and ends up as "Café".
        size_t from = firstAt, to = firstAt;
        while (from > 0 && bytes[from - 1] > ' ' && bytes[from - 1] != '>') --from;
        while (to < size && bytes[to] > ' ' && bytes[to] != '<') ++to;
        word->assign(reinterpret_cast<const char*>(bytes + from), to - from);
    }
    return firstLine;
}
