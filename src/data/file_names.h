// Names as issues write them: made on Windows, so any letter case and "\" or "/"
// between folders. Every lookup by name goes through these.
#pragma once

#include <string>

// ASCII letters compared without case; 1 when equal.
int NameEqualNoCase(const char* a, const char* b);
// As NameEqualNoCase, and "\" equals "/".
int PathNamesEqual(const char* a, const char* b);

// Finds an existing regular file on disk for an issue-style name ("DATA\Vork.DAT" finds
// data/vork.dat): a component matches every entry that spells the same letters, each side
// in UTF-8 (as Linux tools unpack names) or Windows-1252 (as the issue writes them), ASCII
// and Latin-1 letters without case as on Windows. Where several match, the exact spelling
// wins. 1 and the disk path on success.
int FindLooseFile(const char* name, std::string* diskPath);
// As FindLooseFile, but the last component may be anything that exists (a folder, a
// pipe, a device): for saying what is there instead of a file. Nothing is opened.
int FindLooseEntry(const char* name, std::string* diskPath);
// Disk path for writing: existing folders and an existing file are matched as above,
// a missing last component keeps the given spelling. 0 if a folder is missing.
int FindWritePath(const char* name, std::string* diskPath);
