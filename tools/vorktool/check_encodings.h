// Checks of vorktool check on how an issue's text files (articles, vork.cfg, credits) are
// encoded: UTF-16, which the reader does not read; UTF-8 with its mark, which it reads but
// shows only Windows-1252's characters of; UTF-8 without the mark, which it shows as
// Windows-1252 letters; and credits whose lines end in CR alone.
#pragma once

#include <string>
#include <vector>

struct EncodingFinding {
    bool error = false;  // else a warning
    std::string where;   // the file, with a line where there is one
    std::string message;
};

// What the reader will make of the text file name with these bytes.
std::vector<EncodingFinding> TextEncodingFindings(const std::string& name,
                                                  const std::vector<unsigned char>& bytes);

// The credits file's line ends: CR alone (old Macintosh) joins every line into one.
std::vector<EncodingFinding> CreditsLineEndFindings(const std::string& name,
                                                    const std::vector<unsigned char>& bytes);
