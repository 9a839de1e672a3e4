/*
 * Reads entries out of one open container at a time, held in a single static object. CrProbe
 * validates the header and directory and keeps the stream. The index from CrFind then goes to
 * CrGetEntry or CrRead, which seek and read through that stream. Each probe closes the previous
 * container first, so indexes and entry pointers do not carry over. The CrPut functions write the
 * same layout back and do not touch the shared state.
 */
#include "data/cr_container.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "data/file_names.h"
#include "data/lzrw3.h"
#include "platform/files.h"

namespace {

// Lets unique_ptr close the stream, so every early return in CrProbe releases it.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

struct Container {
    std::unique_ptr<FILE, FileCloser> stream;
    long fileSize = 0;
    std::vector<CrEntry> directory;
};

Container g_container;

// Assembles the bytes by hand, so the result depends neither on the host's byte order nor on the
// alignment of p.
int32_t GetInt32(const unsigned char* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

void PutInt32(unsigned char* p, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

// Folds only A-Z, so the magic matches in any case whatever the locale. m must hold 8 bytes.
bool MagicMatches(const unsigned char* m) {
    static const char kMagic[] = "crdata00";
    for (int i = 0; i < 8; ++i) {
        char c = static_cast<char>(m[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kMagic[i]) return false;
    }
    return true;
}

// A short read counts as failure, so callers never use a partly filled buffer. Seeking each time
// makes reads independent of their order.
bool ReadAt(FILE* f, long offset, void* buffer, size_t length) {
    if (std::fseek(f, offset, SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, length, f) == length;
}

}  // namespace

void CrCloseContainer() {
    g_container.stream.reset();
    g_container.directory.clear();
    g_container.fileSize = 0;
}

// Closing first means that a failed probe leaves no container open. The new stream and directory
// stay in locals until all checks have passed.
int CrProbe(const std::string& diskPath) {
    CrCloseContainer();
    std::unique_ptr<FILE, FileCloser> f(OpenDiskFile(diskPath.c_str(), "rb"));
    if (!f) return 0;
    unsigned char header[16];
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header || !MagicMatches(header)) return 0;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
    long fileSize = std::ftell(f.get());
    int32_t directoryOffset = GetInt32(header + 8);
    int32_t count = GetInt32(header + 12);
    // A directory that does not lie inside the file is damage, not a huge allocation.
    if (directoryOffset < 0 || count < 0 ||
        static_cast<int64_t>(directoryOffset) + static_cast<int64_t>(count) * 80 > fileSize)
        return 0;
    // count comes from the file, so running out of memory is reported as no container instead of
    // escaping as an exception.
    std::vector<CrEntry> directory;
    try {
        directory.resize(count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (count > 0) {
        std::vector<unsigned char> raw;
        try {
            raw.resize(static_cast<size_t>(count) * 80);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        if (!ReadAt(f.get(), directoryOffset, raw.data(), raw.size())) return 0;
        for (int32_t i = 0; i < count; ++i) {
            const unsigned char* e = raw.data() + static_cast<size_t>(i) * 80;
            CrEntry& entry = directory[i];
            entry.offset = GetInt32(e);
            entry.method = GetInt32(e + 4);
            entry.packedSize = GetInt32(e + 8);
            entry.unpackedSize = GetInt32(e + 12);
            std::memcpy(entry.name, e + 16, sizeof entry.name);
            // A name that fills all 64 bytes would have no end; cutting it to 63 makes each
            // directory name a valid C string.
            entry.name[sizeof entry.name - 1] = '\0';
        }
    }
    g_container.stream = std::move(f);
    g_container.fileSize = fileSize;
    g_container.directory = std::move(directory);
    return 1;
}

int CrIsOpen() {
    return g_container.stream != nullptr;
}

int CrEntryCount() {
    return CrIsOpen() ? static_cast<int>(g_container.directory.size()) : 0;
}

// The pointer leads into the directory and is valid until the next CrProbe or CrCloseContainer.
// With nothing open the count is 0, so any index gives null.
const CrEntry* CrGetEntry(int index) {
    if (index < 0 || index >= CrEntryCount()) return nullptr;
    return &g_container.directory[index];
}

int CrFind(const char* name) {
    if (!CrIsOpen() || !name) return -1;
    for (size_t i = 0; i < g_container.directory.size(); ++i) {
        if (PathNamesEqual(g_container.directory[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

// Refuses a bad index, a negative size or an unknown method with 0. Stored entries are read
// straight into out; LZRW3 entries go through a temporary buffer of packedSize bytes.
int CrRead(int index, ByteBuffer* out) {
    out->clear();
    const CrEntry* entry = CrGetEntry(index);
    if (!entry || entry->offset < 0 || entry->unpackedSize < 0) return 0;
    FILE* f = g_container.stream.get();
    try {
        if (entry->method == CR_METHOD_STORED) {
            // The sum is taken in 64 bits, since two large 32-bit values could overflow. For
            // stored entries unpackedSize is the length in the file, and packedSize is not
            // consulted.
            if (static_cast<int64_t>(entry->offset) + entry->unpackedSize > g_container.fileSize) return 0;
            // One byte more than the file, for the closing zero: an entry of 10 bytes gives 11.
            // The cast comes before the addition, so the largest int cannot overflow.
            out->resize(static_cast<size_t>(entry->unpackedSize) + 1);
            if (!ReadAt(f, entry->offset, out->data(), entry->unpackedSize)) {
                out->clear();
                return 0;
            }
            (*out)[entry->unpackedSize] = 0;
            return 1;
        }
        if (entry->method == CR_METHOD_LZRW3) {
            if (entry->packedSize < 0 ||
                static_cast<int64_t>(entry->offset) + entry->packedSize > g_container.fileSize)
                return 0;
            ByteBuffer packed(static_cast<size_t>(entry->packedSize));
            if (!ReadAt(f, entry->offset, packed.data(), packed.size())) return 0;
            if (!Lzrw3Expand(packed.data(), entry->packedSize, entry->unpackedSize, out)) return 0;
            // ByteBuffer leaves added bytes uninitialised, so the closing zero has to be written
            // explicitly.
            out->resize(static_cast<size_t>(entry->unpackedSize) + 1);
            (*out)[entry->unpackedSize] = 0;
            return 1;
        }
    } catch (const std::bad_alloc&) {
        out->clear();
    }
    return 0;
}

void CrPutHeader(const CrHeader& header, unsigned char bytes[16]) {
    std::memcpy(bytes, header.magic, 8);
    PutInt32(bytes + 8, header.directoryOffset);
    PutInt32(bytes + 12, header.entryCount);
}

void CrPutEntry(const CrEntry& entry, unsigned char bytes[80]) {
    PutInt32(bytes, entry.offset);
    PutInt32(bytes + 4, entry.method);
    PutInt32(bytes + 8, entry.packedSize);
    PutInt32(bytes + 12, entry.unpackedSize);
    std::memset(bytes + 16, 0, 64);
    // At most 63 bytes are copied over the zeroed field, so the stored name keeps a terminator and
    // unused bytes are zero.
    size_t n = strnlen(entry.name, 63);
    std::memcpy(bytes + 16, entry.name, n);
}
