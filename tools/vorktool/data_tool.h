// Shared pieces of the data subcommands (pack, list, extract).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

bool IsHelpOption(const std::string& arg);
// Prints "vorktool CMD: message" and the usage line on standard error; returns 2.
int UsageError(const char* command, const char* usage, const std::string& message);
int Failure(const char* command, const std::string& message);

bool ReadWholeFile(const std::filesystem::path& path, std::vector<unsigned char>* bytes);
// An output file named by the user: written whole beside it and renamed over it, so a
// failed write leaves no half file; an existing character device or FIFO gets the bytes
// streamed into it; a symbolic link is followed only to a regular file; anything else is
// refused. why says what went wrong.
bool WriteNamedFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                    std::string* why);
// A file the tool makes itself: written whole beside it and renamed over it; a link or
// anything but a regular file in its place is refused.
bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                        std::string* why = nullptr);
// A file at the relative path below dir (which is made first): no symbolic link below dir
// is followed, and the folders on the way are made as needed.
bool WriteBelow(const std::filesystem::path& dir, const std::filesystem::path& relative,
                const std::vector<unsigned char>& bytes, std::string* why);

// An entry name as a relative path below a folder: "\" and "/" separate, "." parts are
// dropped; absolute names, drive letters and ".." are refused (false).
bool SafeRelativePath(const std::string& name, std::filesystem::path* relative);
