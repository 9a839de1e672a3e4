// Files built into the program: a table produced at build time (empty by default).
// Layout: int32 count, count records of 64 bytes (name[56], int32 offset, int32 size),
// then the data area with every file's bytes, each followed by one zero byte.
#pragma once

#include <cstddef>

struct BuiltinFile {
    char name[56];
    int offset;
    int size;
};

// Finds the first record named name (case and "\" versus "/" ignored); 1 and the
// file's bytes, which stay valid for the life of the program.
int BuiltinFind(const char* name, const unsigned char** data, int* size);
// Replaces the program's own table (null restores it); tests use their own.
void SetBuiltinTable(const unsigned char* table, size_t tableSize);
