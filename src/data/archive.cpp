#include "data/archive.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unrar/dll.hpp>

#include "data/crc32.h"

namespace {

constexpr int kNameCompareLength = 511;
constexpr unsigned kMinUnpackVersion = 13;
constexpr unsigned kMaxUnpackVersion = 20;
// Entries become memory files, whose sizes are ints.
constexpr unsigned long long kMaxEntrySize = 0x7FFFFFF0ull;

struct Sink {
    std::vector<unsigned char>* out = nullptr;
    bool collecting = false;
    unsigned long long limit = 0;
    bool failed = false;
};

int CALLBACK ArchiveCallback(UINT message, LPARAM userData, LPARAM p1, LPARAM p2) {
    Sink* sink = reinterpret_cast<Sink*>(userData);
    switch (message) {
        case UCM_PROCESSDATA: {
            if (!sink || !sink->collecting) return 1;
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p1);
            size_t length = static_cast<size_t>(p2);
            if (sink->out->size() + length > sink->limit) {
                sink->failed = true;
                return -1;
            }
            try {
                sink->out->insert(sink->out->end(), bytes, bytes + length);
            } catch (const std::bad_alloc&) {
                sink->failed = true;
                return -1;
            }
            return 1;
        }
        case UCM_NEEDPASSWORD:
        case UCM_NEEDPASSWORDW:
            // The password, if any, was set before; asking again means there is none.
            return -1;
        default:
            return -1;  // no further volumes
    }
}

struct ArchiveHandle {
    HANDLE handle = nullptr;
    unsigned flags = 0;
    ~ArchiveHandle() {
        if (handle) RARCloseArchive(handle);
    }
};

bool OpenArchive(const char* diskPath, unsigned mode, Sink* sink, ArchiveHandle* archive) {
    if (!diskPath || !diskPath[0]) return false;
    RAROpenArchiveDataEx data;
    std::memset(&data, 0, sizeof data);
    data.ArcName = const_cast<char*>(diskPath);
    data.OpenMode = mode;
    data.Callback = ArchiveCallback;
    data.UserData = reinterpret_cast<LPARAM>(sink);
    archive->handle = RAROpenArchiveEx(&data);
    if (!archive->handle) return false;
    if (data.OpenResult != ERAR_SUCCESS) {
        RARCloseArchive(archive->handle);
        archive->handle = nullptr;
        return false;
    }
    archive->flags = data.Flags;
    return true;
}

unsigned long long Size64(unsigned low, unsigned high) {
    return (static_cast<unsigned long long>(high) << 32) | low;
}

char NameClass(char c) {
    if (c == '\\' || c == '/' || c == '_') return '/';
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

// A fixed, arbitrary byte: keeps the password out of plain sight in memory dumps.
constexpr unsigned char kScramble = 0xA7;
constexpr int kPasswordMax = 255;

struct StoredPassword {
    unsigned char bytes[kPasswordMax + 1] = {};
    int length = 0;
    bool set = false;
};

StoredPassword g_password;

void SecureWipe(char* p, size_t n) {
    volatile char* v = p;
    for (size_t i = 0; i < n; ++i) v[i] = 0;
}

}  // namespace

int ArchiveNamesMatch(const char* a, const char* b) {
    for (int i = 0; i < kNameCompareLength; ++i) {
        if (NameClass(a[i]) != NameClass(b[i])) return 0;
        if (a[i] == '\0') return 1;
    }
    return 1;
}

int ArchiveList(const char* diskPath, std::vector<ArchiveEntryInfo>* entries) {
    entries->clear();
    ArchiveHandle archive;
    if (!OpenArchive(diskPath, RAR_OM_LIST, nullptr, &archive)) return 0;
    auto header = std::make_unique<RARHeaderDataEx>();
    for (;;) {
        std::memset(header.get(), 0, sizeof *header);
        if (RARReadHeaderEx(archive.handle, header.get()) != ERAR_SUCCESS) break;
        if (!(header->Flags & RHDF_DIRECTORY)) {
            ArchiveEntryInfo info;
            header->FileName[sizeof header->FileName - 1] = '\0';
            info.name = header->FileName;
            info.method = header->Method;
            info.unpackVersion = header->UnpVer;
            info.packedSize = Size64(header->PackSize, header->PackSizeHigh);
            info.unpackedSize = Size64(header->UnpSize, header->UnpSizeHigh);
            info.encrypted = (header->Flags & RHDF_ENCRYPTED) != 0;
            entries->push_back(std::move(info));
        }
        if (RARProcessFile(archive.handle, RAR_SKIP, nullptr, nullptr) != ERAR_SUCCESS) break;
    }
    return 1;
}

int ArchiveCount(const char* diskPath) {
    std::vector<ArchiveEntryInfo> entries;
    try {
        if (!ArchiveList(diskPath, &entries)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return static_cast<int>(entries.size());
}

int ArchiveExtract(const char* name, const char* diskPath, const char* password,
                   std::vector<unsigned char>* out) {
    out->clear();
    if (!name || !name[0]) return 0;
    try {
        Sink sink;
        sink.out = out;
        ArchiveHandle archive;
        if (!OpenArchive(diskPath, RAR_OM_EXTRACT, &sink, &archive)) return 0;
        if (password && password[0]) RARSetPassword(archive.handle, const_cast<char*>(password));
        bool solid = (archive.flags & ROADF_SOLID) != 0;
        // Reaching an entry of a solid archive unpacks all before it: look at the names
        // first, so that a missing one costs a listing only.
        if (solid) {
            std::vector<ArchiveEntryInfo> entries;
            if (!ArchiveList(diskPath, &entries)) return 0;
            bool present = false;
            for (const auto& e : entries) present = present || ArchiveNamesMatch(e.name.c_str(), name);
            if (!present) return 0;
        }
        auto header = std::make_unique<RARHeaderDataEx>();
        for (;;) {
            std::memset(header.get(), 0, sizeof *header);
            if (RARReadHeaderEx(archive.handle, header.get()) != ERAR_SUCCESS) return 0;
            header->FileName[sizeof header->FileName - 1] = '\0';
            bool isFile = !(header->Flags & RHDF_DIRECTORY);
            if (!isFile || !ArchiveNamesMatch(header->FileName, name)) {
                // In a solid archive the decoder needs every earlier entry unpacked.
                int operation = (solid && isFile) ? RAR_TEST : RAR_SKIP;
                if (RARProcessFile(archive.handle, operation, nullptr, nullptr) != ERAR_SUCCESS) return 0;
                continue;
            }
            if (header->UnpVer < kMinUnpackVersion || header->UnpVer > kMaxUnpackVersion) return 0;
            unsigned long long size = Size64(header->UnpSize, header->UnpSizeHigh);
            if (size > kMaxEntrySize) return 0;
            out->reserve(static_cast<size_t>(size));
            sink.collecting = true;
            sink.limit = size;
            int result = RARProcessFile(archive.handle, RAR_TEST, nullptr, nullptr);
            sink.collecting = false;
            if (result != ERAR_SUCCESS || sink.failed || out->size() != size ||
                Crc32(out->data(), out->size()) != header->FileCRC) {
                out->clear();
                return 0;
            }
            return 1;
        }
    } catch (const std::bad_alloc&) {
        out->clear();
        return 0;
    }
}

void SetArchivePassword(const char* password) {
    std::memset(g_password.bytes, 0, sizeof g_password.bytes);
    g_password.length = 0;
    g_password.set = true;
    if (!password) return;
    size_t n = std::strlen(password);
    if (n > static_cast<size_t>(kPasswordMax)) n = kPasswordMax;
    for (size_t i = 0; i < n; ++i) g_password.bytes[i] = static_cast<unsigned char>(password[i]) ^ kScramble;
    g_password.length = static_cast<int>(n);
}

int ArchivePasswordIsSet() { return g_password.set ? 1 : 0; }

int ArchiveExtractWithPassword(const char* name, const char* diskPath, std::vector<unsigned char>* out) {
    if (!g_password.set) SetArchivePassword(std::getenv("VORK_ARCHIVE_PASSWORD"));
    char plain[kPasswordMax + 1];
    for (int i = 0; i < g_password.length; ++i) plain[i] = static_cast<char>(g_password.bytes[i] ^ kScramble);
    plain[g_password.length] = '\0';
    int result = ArchiveExtract(name, diskPath, plain, out);
    SecureWipe(plain, sizeof plain);
    return result;
}
