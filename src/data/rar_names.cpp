/*
 * Walks the block headers of a RAR archive and collects the name, file CRC and packed size from
 * the file headers it reaches, without unpacking any data. ReadRarStoredNames finds the marker,
 * then steps from block to block by header size plus data size, reading at absolute offsets
 * through ReadAt. A file header has to pass Checks before DecodeRarName turns its name field into
 * code points, by way of the compact Unicode form, UTF-8 or the OEM code page. Once the main
 * header has been read, a later header that does not read ends the walk with true, and the names
 * gathered so far stay in the list.
 */
#include "data/rar_names.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/code_pages.h"
#include "platform/files.h"

namespace {

constexpr unsigned char kMarker[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
// Self-extracting archives put their program before the marker.
constexpr size_t kMarkerSearch = 1u << 20;
constexpr unsigned kBlockMain = 0x73;
constexpr unsigned kBlockFile = 0x74;
constexpr unsigned kBlockService = 0x7A;
constexpr unsigned kBlockEnd = 0x7B;
constexpr unsigned kMainEncryptedHeaders = 0x80;
constexpr unsigned kLongBlock = 0x8000;
constexpr unsigned kFileComment = 0x08;
constexpr unsigned kFileLarge = 0x100;
constexpr unsigned kFileUnicode = 0x200;
constexpr size_t kFileFixedPart = 32;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

uint32_t Get16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

uint32_t Get32(const unsigned char* p) {
    return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16);
}

// Offsets past LONG_MAX are refused because fseek takes a long; where that has 32 bits, blocks
// beyond 2 GiB cannot be reached. A short read counts as a failure.
bool ReadAt(FILE* f, unsigned long long offset, unsigned char* buffer, size_t length) {
    if (offset > static_cast<unsigned long long>(LONG_MAX)) return false;
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, length, f) == length;
}

// Offset just past the marker, or 0 when there is none.
unsigned long long FindMarker(FILE* f) {
    unsigned char first[sizeof kMarker];
    if (ReadAt(f, 0, first, sizeof first) && !std::memcmp(first, kMarker, sizeof kMarker))
        return sizeof kMarker;
    std::vector<unsigned char> head(kMarkerSearch);
    if (std::fseek(f, 0, SEEK_SET) != 0) return 0;
    size_t got = std::fread(head.data(), 1, head.size(), f);
    for (size_t i = 0; i + sizeof kMarker <= got; ++i)
        if (!std::memcmp(head.data() + i, kMarker, sizeof kMarker)) return i + sizeof kMarker;
    // Zero can stand for "no marker" because a real result is at least 7, the length of the marker
    // itself.
    return 0;
}

// The Unicode form after the zero byte: a high byte shared by the run, then two bits of
// flags per character saying how it is told (a low byte with high byte 0, a low byte with
// the shared high byte, two bytes, or a run copied from the single-byte name with an
// optional correction).
std::vector<uint16_t> DecodeUnicodeForm(const unsigned char* plain, size_t plainSize,
                                        const unsigned char* enc, size_t encSize, size_t maxUnits) {
    std::vector<uint16_t> out;
    size_t pos = 0;
    if (encSize == 0) return out;
    // For example, 04 50 1F 40 gives high byte 0x04 and flags 0x50, whose top pairs are 01 and 01,
    // so the two bytes after them become 0x041F and 0x0440. One flag byte serves four characters
    // before the next is fetched.
    unsigned high = enc[pos++];
    unsigned flags = 0;
    int flagBits = 0;
    auto plainAt = [&](size_t i) -> unsigned { return i < plainSize ? plain[i] : 0; };
    while (pos < encSize && out.size() < maxUnits) {
        if (flagBits == 0) {
            flags = enc[pos++];
            flagBits = 8;
        }
        switch (flags >> 6) {
            case 0:
                if (pos >= encSize) return out;
                out.push_back(enc[pos++]);
                break;
            case 1:
                if (pos >= encSize) return out;
                out.push_back(static_cast<uint16_t>(enc[pos++] + (high << 8)));
                break;
            case 2:
                if (pos + 1 >= encSize) return out;
                out.push_back(static_cast<uint16_t>(enc[pos] | (enc[pos + 1] << 8)));
                pos += 2;
                break;
            default: {
                // The run copies from the position the output has already reached, not from a
                // stored offset. Length byte 0x03 copies 5 characters unchanged; 0x83 also copies
                // 5, but adds the next byte to each and puts the shared high byte above it.
                if (pos >= encSize) return out;
                unsigned length = enc[pos++];
                if (length & 0x80) {
                    if (pos >= encSize) return out;
                    unsigned correction = enc[pos++];
                    for (length = (length & 0x7F) + 2; length > 0 && out.size() < maxUnits; --length)
                        out.push_back(
                            static_cast<uint16_t>(((plainAt(out.size()) + correction) & 0xFF) + (high << 8)));
                } else {
                    for (length += 2; length > 0 && out.size() < maxUnits; --length)
                        out.push_back(static_cast<uint16_t>(plainAt(out.size())));
                }
                break;
            }
        }
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
    }
    return out;
}

std::vector<uint32_t> FromUtf16(const std::vector<uint16_t>& units) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < units.size() && units[i]; ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
            // without its partner becomes U+FFFD below.
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    return out;
}

std::vector<uint32_t> FromBytes(const unsigned char* bytes, size_t size) {
    std::vector<uint32_t> out;
    if (DecodeUtf8(std::string(reinterpret_cast<const char*>(bytes), size), &out)) return out;
    // Whatever a failed UTF-8 decode left behind must not precede the OEM characters.
    out.clear();
    for (size_t i = 0; i < size; ++i) out.push_back(CodePointOfOemByte(bytes[i]));
    return out;
}

// The header CRC covers the whole header; in one with a comment inside, as RAR 1.5-2.x
// wrote them, only the part before the comment.
bool Checks(const std::vector<unsigned char>& header, size_t nameEnd, unsigned flags) {
    // The first two bytes hold the stored CRC itself, so the sum starts after them. Only the low
    // 16 bits of the CRC-32 are stored.
    uint32_t stored = Get16(header.data());
    if ((crc32_z(0, header.data() + 2, header.size() - 2) & 0xFFFF) == stored) return true;
    return (flags & kFileComment) && (crc32_z(0, header.data() + 2, nameEnd - 2) & 0xFFFF) == stored;
}

}  // namespace

std::vector<uint32_t> DecodeRarName(const unsigned char* field, size_t size, unsigned flags) {
    const unsigned char* zero = static_cast<const unsigned char*>(std::memchr(field, 0, size));
    size_t plainSize = zero ? static_cast<size_t>(zero - field) : size;
    std::vector<uint32_t> out;
    if ((flags & kFileUnicode) && zero) {
        // Each character of the Unicode form has its place in the single-byte one.
        out = FromUtf16(DecodeUnicodeForm(field, plainSize, zero + 1, size - plainSize - 1, size));
        // An empty Unicode form, as when the zero byte ends the field, falls back to the
        // single-byte name before it.
        if (out.empty()) out = FromBytes(field, plainSize);
    } else {
        out = FromBytes(field, plainSize);
    }
    for (uint32_t& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool ReadRarStoredNames(const char* diskPath, std::vector<RarStoredName>* names) {
    names->clear();
    FilePtr f(diskPath ? OpenDiskFile(diskPath, "rb") : nullptr);
    if (!f) return false;
    unsigned long long pos = FindMarker(f.get());
    if (!pos) return false;
    bool sawMain = false;
    std::vector<unsigned char> header;
    for (;;) {
        unsigned char base[7];
        if (!ReadAt(f.get(), pos, base, sizeof base)) return sawMain;
        unsigned type = base[2], flags = Get16(base + 3), size = Get16(base + 5);
        // The size counts the 7 base bytes too, so a smaller one is no block, and the reads of the
        // common fields below depend on it.
        if (size < sizeof base) return sawMain;
        header.resize(size);
        if (!ReadAt(f.get(), pos, header.data(), size)) return sawMain;
        if (!sawMain) {
            // The main header has to come first; with encrypted headers the blocks after it would
            // be unreadable.
            if (type != kBlockMain || (flags & kMainEncryptedHeaders)) return false;
            sawMain = true;
        }
        if (type == kBlockEnd) return true;
        unsigned long long added = 0;
        // The size of the data behind the header takes bytes 7 to 10, hence the minimum of 11.
        if ((flags & kLongBlock) && size >= 11) added = Get32(header.data() + 7);
        if (type == kBlockFile || type == kBlockService) {
            if (size < kFileFixedPart) return true;
            size_t nameAt = kFileFixedPart;
            if (flags & kFileLarge) {
                if (size < kFileFixedPart + 8) return true;
                // Large files keep the upper 32 bits of the packed size at offset 32, which moves
                // the name to offset 40.
                added |= static_cast<unsigned long long>(Get32(header.data() + 32)) << 32;
                nameAt += 8;
            }
            size_t nameSize = Get16(header.data() + 26);
            if (nameAt + nameSize > size) return true;
            // Service blocks go through the same size checks, because their data must be stepped
            // over, but give no name.
            if (type == kBlockFile) {
                // A header that does not check out ends the walk: better no name than a wrong one.
                if (!Checks(header, nameAt + nameSize, flags)) return true;
                RarStoredName stored;
                stored.codePoints = DecodeRarName(header.data() + nameAt, nameSize, flags);
                stored.fileCrc = Get32(header.data() + 16);
                stored.packedSize = added;
                names->push_back(std::move(stored));
            }
        }
        // The data follows its header directly: a header of 50 bytes at offset 20 with 1000 packed
        // bytes puts the next block at 1070.
        pos += size + added;
    }
}
