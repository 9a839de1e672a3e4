// The encodings of an issue's text files (articles, vork.cfg, credits). The reader draws
// single bytes of Windows-1252, as Windows editors saved them; today's editors save UTF-8,
// with or without a byte-order mark, and some save UTF-16. A file that starts with the
// UTF-8 mark is read as UTF-8 and turned into those bytes; UTF-16 is named, not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TextEncoding { TEXT_SINGLE_BYTE = 0, TEXT_UTF8_BOM = 1, TEXT_UTF16 = 2 };

// From the file's first bytes: the UTF-8 mark, the UTF-16 marks, or UTF-16 without a mark
// (plain letters each followed or preceded by a zero byte).
TextEncoding TextFileEncoding(const unsigned char* bytes, size_t size);

// What the conversion of UTF-8 met that Windows-1252 cannot hold.
struct Utf8Conversion {
    int unmapped = 0;  // characters outside Windows-1252, each now '?'
    uint32_t firstUnmapped = 0;
    int firstUnmappedLine = 0;  // 1-based
    int invalid = 0;            // bytes that are not UTF-8, kept as Windows-1252 bytes
    int firstInvalidLine = 0;
};

// The file as the reader reads it: after the UTF-8 mark, UTF-8 as Windows-1252 bytes
// (conversion, when given, says what did not fit); any other file as it is. False, with
// bytes untouched, for UTF-16.
bool ReaderTextOf(std::vector<unsigned char>* bytes, Utf8Conversion* conversion = nullptr);

// The message for a UTF-16 file, after its name.
extern const char* const kUtf16Refusal;

// A file without the mark whose bytes above 0x7F all form UTF-8 sequences, at least one
// of them: UTF-8 saved without the mark, which the reader shows as Windows-1252 letters.
// The first line holding such a sequence (1-based) and the word around it; 0 otherwise.
int Utf8WithoutMarkLine(const unsigned char* bytes, size_t size, std::string* word);
