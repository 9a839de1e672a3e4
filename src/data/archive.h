// The RAR form of the data file, read through libunrar (RAR 1.3 to 2.x archives).
#pragma once

#include <string>
#include <vector>

struct ArchiveEntryInfo {
    std::string name;
    unsigned method = 0;  // 0x30 stored, 0x31..0x35 compressed
    unsigned unpackVersion = 0;
    unsigned long long packedSize = 0;
    unsigned long long unpackedSize = 0;
    int encrypted = 0;
};

// Number of file entries (0 when the file is missing or no archive).
int ArchiveCount(const char* diskPath);
// Every file entry in archive order; 0 when the archive does not open.
int ArchiveList(const char* diskPath, std::vector<ArchiveEntryInfo>* entries);
// Extracts the first entry whose name matches (case ignored, "\", "/" and "_" alike,
// up to 511 characters) whole into out; 0 and an empty out on any failure.
int ArchiveExtract(const char* name, const char* diskPath, const char* password,
                   std::vector<unsigned char>* out);
// Entry names as the archive matches them.
int ArchiveNamesMatch(const char* a, const char* b);

// The reader's archive password. Held scrambled; never printed. Until it is set, the
// environment variable VORK_ARCHIVE_PASSWORD supplies it.
void SetArchivePassword(const char* password);
// 1 once a password was set (even an empty one).
int ArchivePasswordIsSet();
// Extracts with the stored password.
int ArchiveExtractWithPassword(const char* name, const char* diskPath, std::vector<unsigned char>* out);
