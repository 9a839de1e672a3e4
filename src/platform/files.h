// Files by UTF-8 path. Every path inside the program is UTF-8; on Windows these calls pass
// it to the wide-character functions, so that names outside the ANSI code page work.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// As fopen.
FILE* OpenDiskFile(const char* path, const char* mode);
// Creates or empties a file for reading and writing. A symbolic link in its place is
// refused rather than followed to whatever it names.
FILE* CreateWithoutFollowing(const char* path);
// As remove; 1 when the file is gone.
int RemoveFile(const char* path);
// The whole file; 0 when it cannot be opened or read.
int LoadWholeFile(const char* path, std::vector<unsigned char>* bytes);
// Renames from over to, replacing a file at to in one step. 1 on success.
int MoveOver(const char* from, const char* to);

// std::filesystem paths from and to UTF-8 text (a narrow path on Windows would be read in
// the ANSI code page).
std::filesystem::path PathFromUtf8(const std::string& text);
std::string PathToUtf8(const std::filesystem::path& path);

// 1 when a path's first part names a drive ("C:") on this system: on Windows only.
int IsDriveName(const std::string& part);
