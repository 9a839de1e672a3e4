// Virtual files: every file the reader opens by name comes through here, from the
// built-in table, a loose file, the CR container or the RAR archive.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "data/archive.h"
#include "data/byte_buffer.h"

enum { VFILE_BUILTIN = 0, VFILE_MEMORY = 1, VFILE_STDIO = 2 };

struct VFile {
    int kind = VFILE_MEMORY;
    FILE* stream = nullptr;               // VFILE_STDIO only
    const unsigned char* data = nullptr;  // memory kinds: size bytes, then one zero byte
    int pos = 0;
    int size = 0;
    ByteBuffer owned;  // VFILE_MEMORY: the buffer data points into
};

// Longest name or path the file layer composes.
constexpr int kVFilePathMax = 255;
// Default buffer size of VReadString and VFindKey's value (255 characters and a zero).
constexpr int kVFileStringSize = 256;

void SetDataFile(const char* path);
int DataFileFound();
// Opens the data file of SetDataFile again, so that one packed anew since (written whole
// and renamed over the old one) is read instead of the old one still held open.
void VReopenDataFile();
// With on, every container or archive entry is expanded once and later opens of it copy
// the kept bytes (vorktool check opens many files twice); off, or another data file, drops
// them. The reader leaves it off.
void VKeepEntries(int on);
// No data file named or opened yet (the container closed) and no entries kept.
void ResetVFileState();
// The bytes VKeepEntries holds now.
size_t VKeptEntryBytes();

// Null when the file is nowhere to be had. When it was looked for in the archive and is not
// to be had there, archiveWhy (if given) receives why; else ARCHIVE_FAILURE_NONE.
VFile* VOpen(const char* name, const char* mode, ArchiveFailure* archiveWhy = nullptr);
VFile* VOpenExact(const char* name, const char* mode, ArchiveFailure* archiveWhy = nullptr);
// A memory file holding a copy of bytes, read like any other.
VFile* VOpenMemory(const std::vector<unsigned char>& bytes);
int VClose(VFile* file);
int VGetc(VFile* file);
int VRead(void* destination, int elementSize, int elementCount, VFile* file);
int VSeek(VFile* file, int offset, int origin);
int VTell(VFile* file);
int VEof(VFile* file);
// One conversion per call, as the configuration reader uses it ("%s", "%i", "%f", ...).
// Give "%s" a width that fits the target ("%63s").
int VScanf(VFile* file, const char* format, void* target);
int VPutc(int byte, VFile* file);
int VWrite(const void* source, int elementSize, int elementCount, VFile* file);
// Reads one zero-terminated string; a longer one is cut to bufferSize - 1 characters
// and the rest of it skipped, so that the next read starts at the next string.
int VReadString(VFile* file, char* buffer, int bufferSize = kVFileStringSize);
int VFindKey(VFile* file, char* value, const char* key, int valueSize = kVFileStringSize);
int VReadKeyInt(VFile* file, int* target, const char* key);
int VReadKeyFloat(VFile* file, float* target, const char* key);

// Loads a whole file through VOpen; 1 on success.
int VLoadFile(const char* name, std::vector<unsigned char>* contents, ArchiveFailure* archiveWhy = nullptr);

// Closes with VClose when the holder goes.
struct VFileCloser {
    void operator()(VFile* file) const {
        if (file) VClose(file);
    }
};
using VFilePtr = std::unique_ptr<VFile, VFileCloser>;
