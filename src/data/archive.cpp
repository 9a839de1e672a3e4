#include "data/archive.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unrar/dll.hpp>

#include "data/code_pages.h"
#include "data/rar_names.h"

namespace {

constexpr int kNameCompareLength = 511;
// Unpack versions are RAR versions times ten, so 13 to 20 spans RAR 1.3 to 2.0, and a RAR 3 entry
// with version 29 is turned away.
constexpr unsigned kMinUnpackVersion = 13;
constexpr unsigned kMaxUnpackVersion = 20;
// Entries become memory files, whose sizes are ints.
constexpr unsigned long long kMaxEntrySize = 0x7FFFFFF0ull;

// Where the callback puts unpacked bytes. collecting is true only while the wanted entry is
// processed, so data of entries unpacked merely to feed a solid archive's decoder is dropped.
// limit is the size the entry's header declares, and failed tells that the callback itself stopped
// the work.
struct Sink {
    std::vector<unsigned char>* out = nullptr;
    bool collecting = false;
    unsigned long long limit = 0;
    bool failed = false;
};

// libunrar calls this with the Sink pointer that OpenArchive placed in UserData; it is null in
// list mode. Returning 1 carries on and -1 makes libunrar give up the operation. For unpacked
// data, p1 is the address of the block and p2 its length.
int CALLBACK ArchiveCallback(UINT message, LPARAM userData, LPARAM p1, LPARAM p2) {
    Sink* sink = reinterpret_cast<Sink*>(userData);
    switch (message) {
        case UCM_PROCESSDATA: {
            if (!sink || !sink->collecting) return 1;
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p1);
            size_t length = static_cast<size_t>(p2);
            // Tested before the insert, so an entry that unpacks to more than its header declares
            // cannot grow the vector past limit: with a limit of 100 and 90 bytes collected, a
            // block of 11 is refused.
            if (sink->out->size() + length > sink->limit) {
                sink->failed = true;
                return -1;
            }
            // An exception must not travel through libunrar's own frames, so running out of memory
            // becomes a flag and an abort code.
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

// Owns an open libunrar handle and closes it on every way out of the scope, early returns and
// exceptions included. It must not be copied, because each copy would close the same handle.
struct ArchiveHandle {
    HANDLE handle = nullptr;
    unsigned flags = 0;
    ~ArchiveHandle() {
        if (handle) RARCloseArchive(handle);
    }
};

// Passes the sink on to the callback, so the sink has to outlive the handle; listing passes null.
// openResult starts as ERAR_EOPEN so that an empty path reports a failure too. When this returns
// false, archive holds no open handle.
bool OpenArchive(const char* diskPath, unsigned mode, Sink* sink, ArchiveHandle* archive,
                 unsigned* openResult = nullptr) {
    if (openResult) *openResult = ERAR_EOPEN;
    if (!diskPath || !diskPath[0]) return false;
    RAROpenArchiveDataEx data;
    std::memset(&data, 0, sizeof data);
    data.ArcName = const_cast<char*>(diskPath);
    data.OpenMode = mode;
    data.Callback = ArchiveCallback;
    data.UserData = reinterpret_cast<LPARAM>(sink);
    archive->handle = RAROpenArchiveEx(&data);
    if (openResult) *openResult = data.OpenResult;
    if (!archive->handle) return false;
    if (data.OpenResult != ERAR_SUCCESS) {
        RARCloseArchive(archive->handle);
        archive->handle = nullptr;
        return false;
    }
    archive->flags = data.Flags;
    return true;
}

// Headers store a 64-bit size as two 32-bit halves. Widening before the shift keeps the upper
// half: high 1 and low 0 give 4294967296.
unsigned long long Size64(unsigned low, unsigned high) {
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// Folds a character to the form in which names are compared, so "DATA\Pic_1" equals "data/pic/1".
// Only ASCII letters lose their case; bytes above 127 must be identical.
char NameClass(char c) {
    if (c == '\\' || c == '/' || c == '_') return '/';
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

// A fixed, arbitrary byte: keeps the password out of plain sight in memory dumps.
constexpr unsigned char kScramble = 0xA7;
constexpr int kPasswordMax = 255;

// The length is kept because the scrambled bytes are no C string: a password byte of 0xA7
// scrambles to zero. set is separate from length because an empty password counts as set as well.
struct StoredPassword {
    unsigned char bytes[kPasswordMax + 1] = {};
    int length = 0;
    bool set = false;
};

StoredPassword g_password;

// Writes through a volatile pointer, since a compiler may drop a plain memset on a buffer that is
// not read again.
void SecureWipe(char* p, size_t n) {
    volatile char* v = p;
    for (size_t i = 0; i < n; ++i) v[i] = 0;
}

void SetNames(const std::vector<uint32_t>& codePoints, ArchiveEntryInfo* info) {
    info->name.clear();
    info->utf8Name.clear();
    for (uint32_t c : codePoints) {
        int byte = ByteOfCodePoint(c);
        info->name.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        AppendUtf8(&info->utf8Name, c);
    }
}

// Only where the stored headers did not read (a marker too far into a self-extractor, a
// header the library forgives): the library's wide name, whose conversion is the platform's.
std::vector<uint32_t> LibraryName(const wchar_t* wide, size_t length) {
    std::vector<uint32_t> codePoints;
    for (size_t i = 0; i < length && wide[i]; ++i) {
        uint32_t w = static_cast<uint32_t>(wide[i]);
        if (w == 0xFFFE) continue;
        // Bytes that the C locale cannot convert come as 0xE080-0xE0FF: the stored bytes.
        if (w >= 0xE080 && w <= 0xE0FF) w = CodePointOfOemByte(static_cast<unsigned char>(w - 0xE000));
        codePoints.push_back(w == '\\' ? '/' : w);
    }
    return codePoints;
}

// The library's headers in order, each with its name as stored when the two agree.
class HeaderNames {
  public:
    explicit HeaderNames(const char* diskPath) { ReadRarStoredNames(diskPath, &stored_); }
    void Fill(const RARHeaderDataEx& header, ArchiveEntryInfo* info) {
        info->method = header.Method;
        info->unpackVersion = header.UnpVer;
        info->packedSize = Size64(header.PackSize, header.PackSizeHigh);
        info->unpackedSize = Size64(header.UnpSize, header.UnpSizeHigh);
        info->encrypted = (header.Flags & RHDF_ENCRYPTED) != 0;
        info->split = (header.Flags & (RHDF_SPLITBEFORE | RHDF_SPLITAFTER)) != 0;
        // The library passes over some headers (a file continued from another volume):
        // the stored header is the next one that agrees with this one.
        for (size_t i = next_; i < stored_.size(); ++i) {
            if (stored_[i].fileCrc == header.FileCRC && stored_[i].packedSize == info->packedSize) {
                next_ = i + 1;
                SetNames(stored_[i].codePoints, info);
                return;
            }
        }
        SetNames(LibraryName(header.FileNameW, sizeof header.FileNameW / sizeof header.FileNameW[0]), info);
    }

  private:
    std::vector<RarStoredName> stored_;
    size_t next_ = 0;
};

bool Readable(unsigned unpackVersion) {
    return unpackVersion >= kMinUnpackVersion && unpackVersion <= kMaxUnpackVersion;
}

// Entries are asked for by the texts (single bytes) or by a maker on a UTF-8 console.
bool EntryMatches(const ArchiveEntryInfo& entry, const char* name) {
    return ArchiveNamesMatch(entry.name.c_str(), name) || ArchiveNamesMatch(entry.utf8Name.c_str(), name);
}

// Walks the file headers in list mode; returns the result that ended the walk.
int WalkHeaders(const char* diskPath, unsigned* openResult, unsigned* archiveFlags,
                std::vector<ArchiveEntryInfo>* entries) {
    entries->clear();
    ArchiveHandle archive;
    if (!OpenArchive(diskPath, RAR_OM_LIST, nullptr, &archive, openResult)) return ERAR_EOPEN;
    *archiveFlags = archive.flags;
    HeaderNames names(diskPath);
    auto header = std::make_unique<RARHeaderDataEx>();
    for (;;) {
        std::memset(header.get(), 0, sizeof *header);
        int result = RARReadHeaderEx(archive.handle, header.get());
        if (result != ERAR_SUCCESS) return result;
        ArchiveEntryInfo info;
        names.Fill(*header, &info);
        if (!(header->Flags & RHDF_DIRECTORY)) entries->push_back(std::move(info));
        result = RARProcessFile(archive.handle, RAR_SKIP, nullptr, nullptr);
        if (result != ERAR_SUCCESS) return result;
    }
}

}  // namespace

// Both names must be non-null. Names that agree over the compared length match, whatever follows
// after it.
int ArchiveNamesMatch(const char* a, const char* b) {
    for (int i = 0; i < kNameCompareLength; ++i) {
        if (NameClass(a[i]) != NameClass(b[i])) return 0;
        if (a[i] == '\0') return 1;
    }
    return 1;
}

// Only an archive that does not open gives 0; one that breaks off midway still returns 1 with the
// entries read so far.
int ArchiveList(const char* diskPath, std::vector<ArchiveEntryInfo>* entries) {
    unsigned openResult = 0, flags = 0;
    return WalkHeaders(diskPath, &openResult, &flags, entries) != ERAR_EOPEN;
}

// Reads the marker itself first, because libunrar opens RAR 5 archives as well. The order of the
// later tests matters: encrypted headers and refused further volumes can also end the walk early,
// so both are ruled out before the archive is called damaged.
ArchiveForm ArchiveProbe(const char* diskPath, std::string* description) {
    static const unsigned char kRar4[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
    static const unsigned char kRar5[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
    unsigned char marker[8] = {};
    size_t got = 0;
    if (FILE* f = diskPath ? std::fopen(diskPath, "rb") : nullptr) {
        got = std::fread(marker, 1, sizeof marker, f);
        std::fclose(f);
    }
    if (got == 8 && !std::memcmp(marker, kRar5, 8)) {
        *description = "is a RAR 5 archive";
        return ARCHIVE_RAR5;
    }
    if (got < 7 || std::memcmp(marker, kRar4, 7) != 0) {
        *description = "is no RAR archive";
        return ARCHIVE_NOT_RAR;
    }
    std::vector<ArchiveEntryInfo> entries;
    unsigned openResult = 0, flags = 0;
    int end = WalkHeaders(diskPath, &openResult, &flags, &entries);
    if (openResult == ERAR_MISSING_PASSWORD || (flags & ROADF_ENCHEADERS)) {
        *description = "is a RAR archive with encrypted headers (even its names need the password)";
        return ARCHIVE_HIDDEN;
    }
    bool split = (flags & ROADF_VOLUME) != 0;
    // The highest unpack version found outside the readable range: entries of 20, 29 and 36 leave
    // 36, which then goes into the text.
    unsigned later = 0;
    for (const ArchiveEntryInfo& e : entries) {
        split = split || e.split;
        if (!Readable(e.unpackVersion) && e.unpackVersion > later) later = e.unpackVersion;
    }
    if (split) {
        *description = "is one part of a multi-volume archive: multi-volume archives are not supported";
        return ARCHIVE_VOLUME;
    }
    // Archives of RAR 1.5-2.x may end without an end block, or in an old comment block
    // that libunrar reads as bad data: what follows readable entries is not judged here.
    if (openResult != ERAR_SUCCESS || (end != ERAR_END_ARCHIVE && entries.empty())) {
        *description = "is a damaged RAR archive";
        return ARCHIVE_DAMAGED;
    }
    if (later) {
        *description = later >= 29 && later < 50
                           ? "is a RAR 3 archive (unpack version " + std::to_string(later) + ")"
                           : "is a RAR archive of unpack version " + std::to_string(later);
        return ARCHIVE_LATER;
    }
    *description = "is a RAR archive";
    return ARCHIVE_READABLE;
}

const char* ArchiveFailureText(ArchiveFailure failure) {
    switch (failure) {
        case ARCHIVE_PASSWORD_NEEDED:
            return "is encrypted and needs the archive password";
        case ARCHIVE_PASSWORD_WRONG:
            return "is encrypted, and the archive password is wrong";
        case ARCHIVE_ENTRY_LATER_VERSION:
            return "is packed by a later RAR than the reader reads (RAR 1.5-2.x)";
        case ARCHIVE_ENTRY_SPLIT:
            return "is split across volumes: multi-volume archives are not supported";
        case ARCHIVE_ENTRY_DAMAGED:
            return "is damaged (its data or checksum is wrong)";
        case ARCHIVE_ENTRY_MISSING:
            return "is not in the archive";
        default:
            return "";
    }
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

namespace {

// Why unpacking an entry failed, from libunrar's result.
ArchiveFailure UnpackFailure(int result, bool encrypted, bool havePassword) {
    if (result == ERAR_MISSING_PASSWORD || (encrypted && !havePassword)) return ARCHIVE_PASSWORD_NEEDED;
    // RAR 2.0 encryption has no check of its own: a wrong password shows as bad data.
    if (result == ERAR_BAD_PASSWORD || encrypted) return ARCHIVE_PASSWORD_WRONG;
    // Only an unencrypted entry gets this far, so a password cannot be the cause.
    return ARCHIVE_ENTRY_DAMAGED;
}

}  // namespace

int ArchiveExtract(const char* name, const char* diskPath, const char* password,
                   std::vector<unsigned char>* out, ArchiveFailure* why) {
    out->clear();
    if (why) *why = ARCHIVE_FAILURE_NONE;
    auto Fail = [why](ArchiveFailure failure) {
        if (why) *why = failure;
        return 0;
    };
    if (!name || !name[0]) return Fail(ARCHIVE_ENTRY_MISSING);
    const bool havePassword = password && password[0];
    try {
        Sink sink;
        sink.out = out;
        ArchiveHandle archive;
        if (!OpenArchive(diskPath, RAR_OM_EXTRACT, &sink, &archive)) return Fail(ARCHIVE_ENTRY_MISSING);
        if (havePassword) RARSetPassword(archive.handle, const_cast<char*>(password));
        bool solid = (archive.flags & ROADF_SOLID) != 0;
        // Reaching an entry of a solid archive unpacks all before it: look at the names
        // first, so that a missing one costs a listing only.
        if (solid) {
            std::vector<ArchiveEntryInfo> entries;
            if (!ArchiveList(diskPath, &entries)) return Fail(ARCHIVE_ENTRY_MISSING);
            bool present = false;
            for (const auto& e : entries) present = present || EntryMatches(e, name);
            if (!present) return Fail(ARCHIVE_ENTRY_MISSING);
        }
        HeaderNames names(diskPath);
        auto header = std::make_unique<RARHeaderDataEx>();
        for (;;) {
            std::memset(header.get(), 0, sizeof *header);
            if (RARReadHeaderEx(archive.handle, header.get()) != ERAR_SUCCESS)
                return Fail(ARCHIVE_ENTRY_MISSING);
            ArchiveEntryInfo info;
            names.Fill(*header, &info);
            bool isFile = !(header->Flags & RHDF_DIRECTORY);
            if (!isFile || !EntryMatches(info, name)) {
                // In a solid archive the decoder needs every earlier entry unpacked.
                int operation = (solid && isFile) ? RAR_TEST : RAR_SKIP;
                int result = RARProcessFile(archive.handle, operation, nullptr, nullptr);
                if (result != ERAR_SUCCESS) return Fail(UnpackFailure(result, info.encrypted, havePassword));
                continue;
            }
            if (!Readable(info.unpackVersion)) return Fail(ARCHIVE_ENTRY_LATER_VERSION);
            if (info.split) return Fail(ARCHIVE_ENTRY_SPLIT);
            if (info.encrypted && !havePassword) return Fail(ARCHIVE_PASSWORD_NEEDED);
            unsigned long long size = info.unpackedSize;
            if (size > kMaxEntrySize) return Fail(ARCHIVE_ENTRY_DAMAGED);
            out->reserve(static_cast<size_t>(size));
            sink.collecting = true;
            sink.limit = size;
            int result = RARProcessFile(archive.handle, RAR_TEST, nullptr, nullptr);
            sink.collecting = false;
            if (result != ERAR_SUCCESS || sink.failed || out->size() != size ||
                crc32_z(0, out->data(), out->size()) != header->FileCRC) {
                out->clear();
                return Fail(UnpackFailure(result, info.encrypted, havePassword));
            }
            return 1;
        }
    } catch (const std::bad_alloc&) {
        out->clear();
        return 0;
    }
}

// Clears the whole buffer first, so a shorter password leaves no tail of a longer one. Null stores
// an empty password that still counts as set, and bytes beyond kPasswordMax are cut off.
void SetArchivePassword(const char* password) {
    std::memset(g_password.bytes, 0, sizeof g_password.bytes);
    g_password.length = 0;
    g_password.set = true;
    if (!password) return;
    size_t n = std::strlen(password);
    if (n > static_cast<size_t>(kPasswordMax)) n = kPasswordMax;
    // XOR undoes itself with the same byte: "a" is 0x61, is stored as 0xC6 and comes back as 0x61.
    for (size_t i = 0; i < n; ++i) g_password.bytes[i] = static_cast<unsigned char>(password[i]) ^ kScramble;
    g_password.length = static_cast<int>(n);
}

void ResetArchiveState() {
    std::memset(g_password.bytes, 0, sizeof g_password.bytes);
    g_password = StoredPassword{};
}

int ArchivePasswordIsSet() {
    return g_password.set ? 1 : 0;
}

int ArchiveExtractWithPassword(const char* name, const char* diskPath, std::vector<unsigned char>* out,
                               ArchiveFailure* why) {
    if (!g_password.set) SetArchivePassword(std::getenv("VORK_ARCHIVE_PASSWORD"));
    char plain[kPasswordMax + 1];
    for (int i = 0; i < g_password.length; ++i) plain[i] = static_cast<char>(g_password.bytes[i] ^ kScramble);
    plain[g_password.length] = '\0';
    int result = ArchiveExtract(name, diskPath, plain, out, why);
    SecureWipe(plain, sizeof plain);
    return result;
}
