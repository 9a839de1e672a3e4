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
// Writes beside the target and renames, so that a failed write leaves no half file.
bool WriteFileReplacing(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// An entry name as a relative path below a folder: "\" and "/" separate, "." parts are
// dropped; absolute names, drive letters and ".." are refused (false).
bool SafeRelativePath(const std::string& name, std::filesystem::path* relative);
