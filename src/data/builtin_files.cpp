/*
 * Looks files up by name in one table held in memory, the program's own until SetBuiltinTable
 * swaps in another. BuiltinFind checks the table's sizes on each call and hands out a pointer into
 * the table, not a copy.
 */
#include "data/builtin_files.h"

#include <cstdint>
#include <cstring>

#include "builtin_table.h"
#include "data/file_names.h"

namespace {

const unsigned char* g_table = kBuiltinTable;
size_t g_tableSize = sizeof(kBuiltinTable);

int32_t ReadInt32(const unsigned char* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

}  // namespace

// Only the pointer is kept, so a caller's table must outlive both its use here and the data
// BuiltinFind returned from it.
void SetBuiltinTable(const unsigned char* table, size_t tableSize) {
    if (table) {
        g_table = table;
        g_tableSize = tableSize;
    } else {
        g_table = kBuiltinTable;
        g_tableSize = sizeof(kBuiltinTable);
    }
}

int BuiltinFind(const char* name, const unsigned char** data, int* size) {
    if (!g_table || g_tableSize < 4) return 0;
    int32_t count = ReadInt32(g_table);
    if (count <= 0) return 0;
    // Multiplying in 64 bits keeps a large count from wrapping past this check. Two records need 4
    // + 128 bytes at least.
    if (static_cast<uint64_t>(count) * 64 > g_tableSize - 4) return 0;
    const unsigned char* records = g_table + 4;
    const unsigned char* area = records + static_cast<size_t>(count) * 64;
    size_t areaSize = g_tableSize - 4 - static_cast<size_t>(count) * 64;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* r = records + static_cast<size_t>(i) * 64;
        char recordName[56];
        std::memcpy(recordName, r, sizeof recordName);
        // A name filling all 56 bytes has no terminator, so its last byte gives way to one.
        recordName[sizeof recordName - 1] = '\0';
        if (!PathNamesEqual(recordName, name)) continue;
        int32_t offset = ReadInt32(r + 56);
        int32_t length = ReadInt32(r + 60);
        // The zero after each file keeps text scanning inside the table.
        if (offset < 0 || length < 0 || static_cast<uint64_t>(offset) + length + 1 > areaSize) return 0;
        *data = area + offset;
        *size = length;
        return 1;
    }
    return 0;
}
