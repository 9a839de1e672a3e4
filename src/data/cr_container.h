// The CR container: a 16-byte header, the entries' bytes and a directory of 80-byte
// entries, each stored or LZRW3-compressed. All integers 32-bit little-endian.
#pragma once

#include <string>
#include <vector>

#include "data/byte_buffer.h"

enum { CR_METHOD_STORED = 0, CR_METHOD_LZRW3 = 3 };

struct CrHeader {
    char magic[8];  // "CRDATA00", any case
    int directoryOffset;
    int entryCount;
};

struct CrEntry {
    int offset;
    int method;
    int packedSize;
    int unpackedSize;
    char name[64];
};

// Opens the container at diskPath and keeps its stream and directory until the next
// probe; 0 (no container) when it does not open, lacks the magic or its directory does
// not fit the file.
int CrProbe(const std::string& diskPath);
void CrCloseContainer();
int CrIsOpen();
int CrEntryCount();
const CrEntry* CrGetEntry(int index);

// First directory entry with that name (case and "\" versus "/" ignored), or -1.
int CrFind(const char* name);
// The entry's file followed by one zero byte (out holds size + 1 bytes); 0 on failure.
int CrRead(int index, ByteBuffer* out);

// Serialises a header or an entry as the file holds them (for writers and tests).
void CrPutHeader(const CrHeader& header, unsigned char bytes[16]);
void CrPutEntry(const CrEntry& entry, unsigned char bytes[80]);
