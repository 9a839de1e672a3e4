// Virtual files: every file the reader opens by name comes through here, from the
// built-in table, a loose file, the CR container or the RAR archive.
#pragma once

#include <cstdio>

enum { VFILE_BUILTIN = 0, VFILE_MEMORY = 1, VFILE_STDIO = 2 };

struct VFile {
    int kind = VFILE_MEMORY;
    FILE* stream = nullptr;              // VFILE_STDIO only
    unsigned char* data = nullptr;       // memory kinds; owned for VFILE_MEMORY
    int pos = 0;
    int size = 0;
};

void SetDataFile(const char* path);
int DataFileFound();

VFile* VOpen(const char* name, const char* mode);
VFile* VOpenExact(const char* name, const char* mode);
int VClose(VFile* file);
int VGetc(VFile* file);
int VRead(void* destination, int elementSize, int elementCount, VFile* file);
int VSeek(VFile* file, int offset, int origin);
int VTell(VFile* file);
int VEof(VFile* file);
// One conversion per call, as the configuration reader uses it ("%s", "%i", "%f", ...).
int VScanf(VFile* file, const char* format, void* target);
int VPutc(int byte, VFile* file);
int VWrite(const void* source, int elementSize, int elementCount, VFile* file);
int VReadString(VFile* file, char* buffer);
int VFindKey(VFile* file, char* value, const char* key);
int VReadKeyInt(VFile* file, int* target, const char* key);
int VReadKeyFloat(VFile* file, float* target, const char* key);
