// The RAR form of the data file, read through libunrar (RAR 1.3 to 2.x archives).
#pragma once

#include <string>
#include <vector>

struct ArchiveEntryInfo {
    // As the texts name it: single bytes, Windows-1252 ("?" for what it cannot hold).
    std::string name;
    std::string utf8Name;  // for screens and file systems
    unsigned method = 0;   // 0x30 stored, 0x31..0x35 compressed
    unsigned unpackVersion = 0;
    unsigned long long packedSize = 0;
    unsigned long long unpackedSize = 0;
    int encrypted = 0;
    int split = 0;  // continues in another volume
};

// What a file is as a data file archive, for start-up and the tools.
enum ArchiveForm {
    ARCHIVE_NOT_RAR,   // no RAR archive (or the file does not open)
    ARCHIVE_READABLE,  // RAR 1.5-2.x: every entry within the reader's unpack versions
    ARCHIVE_LATER,     // RAR 2.9-4.x entries (unpack version 29 and later)
    ARCHIVE_RAR5,      // the RAR 5 format
    ARCHIVE_HIDDEN,    // encrypted headers: not even the names can be read without the password
    ARCHIVE_VOLUME,    // one part of a multi-volume archive
    ARCHIVE_DAMAGED,   // a RAR marker, then headers that do not read
};
// The form, and a text that follows the file's name in a message ("is a RAR 5 archive").
ArchiveForm ArchiveProbe(const char* diskPath, std::string* description);

// Why an extraction gave nothing.
enum ArchiveFailure {
    ARCHIVE_FAILURE_NONE,
    ARCHIVE_ENTRY_MISSING,
    ARCHIVE_PASSWORD_NEEDED,
    ARCHIVE_PASSWORD_WRONG,
    ARCHIVE_ENTRY_LATER_VERSION,
    ARCHIVE_ENTRY_SPLIT,
    ARCHIVE_ENTRY_DAMAGED,
};
// "needs a password", "multi-volume archives are not supported", ...
const char* ArchiveFailureText(ArchiveFailure failure);

// Number of file entries (0 when the file is missing or no archive).
int ArchiveCount(const char* diskPath);
// Every file entry in archive order; 0 when the archive does not open.
int ArchiveList(const char* diskPath, std::vector<ArchiveEntryInfo>* entries);
// Extracts the first entry whose name matches (case ignored, "\", "/" and "_" alike,
// up to 511 characters) whole into out; 0 and an empty out on any failure. why, when given,
// receives the reason (ARCHIVE_FAILURE_NONE after a success or when out of memory).
int ArchiveExtract(const char* name, const char* diskPath, const char* password,
                   std::vector<unsigned char>* out, ArchiveFailure* why = nullptr);
// Entry names as the archive matches them.
int ArchiveNamesMatch(const char* a, const char* b);

// The reader's archive password. Held scrambled; never printed. Until it is set, the
// environment variable VORK_ARCHIVE_PASSWORD supplies it.
void SetArchivePassword(const char* password);
// No password given (the environment's is asked for again).
void ResetArchiveState();
// 1 once a password was set (even an empty one).
int ArchivePasswordIsSet();
// Extracts with the stored password.
int ArchiveExtractWithPassword(const char* name, const char* diskPath, std::vector<unsigned char>* out,
                               ArchiveFailure* why = nullptr);
