/*
 * Warns about text files whose bytes the reader would refuse or draw as other characters than
 * intended. The file's encoding decides which test runs: UTF-16 yields the refusal, marked UTF-8
 * is converted on trial and its losses counted, and single-byte text is searched for UTF-8 that
 * lacks its mark. A separate check looks at the line ends of credits. Both return an empty list
 * when there is nothing to say.
 */
#include "check_encodings.h"

#include <algorithm>
#include <cstdio>

#include "data/code_pages.h"
#include "data/text_encoding.h"

namespace {

std::string AtLine(const std::string& name, int line) {
    return name + ":" + std::to_string(line);
}

// Bytes as the reader draws them, written as UTF-8 for the terminal.
std::string AsReaderShows(const std::string& bytes) {
    // Each byte becomes a character of its own, so a UTF-8 "é" (C3 A9) comes out as "Ã©", just the
    // garbling the message wants to show.
    std::string shown;
    for (unsigned char b : bytes) AppendUtf8(&shown, CodePointOfByte(b));
    return shown;
}

}  // namespace

// The first field of a finding is true for UTF-16 alone; the other findings here set it to false.
std::vector<EncodingFinding> TextEncodingFindings(const std::string& name,
                                                  const std::vector<unsigned char>& bytes) {
    std::vector<EncodingFinding> findings;
    switch (TextFileEncoding(bytes.data(), bytes.size())) {
        case TEXT_UTF16:
            findings.push_back({true, name, kUtf16Refusal});
            break;
        case TEXT_UTF8_BOM: {
            // The conversion works in place, so it gets a copy and the caller's bytes stay as they
            // are.
            std::vector<unsigned char> text = bytes;
            Utf8Conversion conversion;
            ReaderTextOf(&text, &conversion);
            if (conversion.unmapped > 0) {
                std::string character;
                AppendUtf8(&character, conversion.firstUnmapped);
                char codePoint[16];
                std::snprintf(codePoint, sizeof codePoint, "U+%04X",
                              static_cast<unsigned>(conversion.firstUnmapped));
                std::string message = "'" + character + "' (" + codePoint + ")";
                // The first character is already named, so 3 unmapped ones read as "and 2 more".
                if (conversion.unmapped > 1)
                    message += " and " + std::to_string(conversion.unmapped - 1) + " more character(s)";
                message +=
                    " of this UTF-8 file are not among the characters the reader draws (Windows-1252): "
                    "they show as '?'";
                findings.push_back({false, AtLine(name, conversion.firstUnmappedLine), message});
            }
            // Tested apart from the unmapped characters: one file can give both findings, each
            // with its own line.
            if (conversion.invalid > 0)
                findings.push_back(
                    {false, AtLine(name, conversion.firstInvalidLine),
                     std::to_string(conversion.invalid) +
                         " byte(s) that are not UTF-8, in a file marked as UTF-8: they show as "
                         "Windows-1252 letters"});
            break;
        }
        case TEXT_SINGLE_BYTE: {
            std::string word;
            // A line of 0 means nothing was found, so the number serves as the condition too; word
            // is filled by the same call.
            if (int line = Utf8WithoutMarkLine(bytes.data(), bytes.size(), &word))
                findings.push_back({false, AtLine(name, line),
                                    "'" + word +
                                        "' looks like UTF-8 saved without its byte-order mark: the "
                                        "reader reads Windows-1252 and shows '" +
                                        AsReaderShows(word) +
                                        "'; save the file as UTF-8 with BOM (or as ANSI)"});
            break;
        }
    }
    return findings;
}

std::vector<EncodingFinding> CreditsLineEndFindings(const std::string& name,
                                                    const std::vector<unsigned char>& bytes) {
    std::vector<EncodingFinding> findings;
    bool returns = std::find(bytes.begin(), bytes.end(), '\r') != bytes.end();
    bool feeds = std::find(bytes.begin(), bytes.end(), '\n') != bytes.end();
    // A single line feed anywhere is enough to silence this, even if other lines end in CR alone.
    // A file without any line end passes as well.
    if (returns && !feeds)
        findings.push_back({false, name,
                            "its lines end in CR alone (old Macintosh line ends): the reader splits credits "
                            "at line feeds only, so they show as one line cut at 255 characters; save them "
                            "with Windows (CR LF) or Unix (LF) line ends"});
    return findings;
}
