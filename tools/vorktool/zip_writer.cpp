/*
 * Builds a zip archive in memory. Each entry is appended to the output as a local header, its name
 * and its data, while its central directory record grows in a second buffer, since that directory
 * must follow the last entry. The directory and the end record close the archive. An empty result
 * means failure only: even with no entries the end record gives 22 bytes.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <cstring>

namespace {

// Zip fields are little-endian, so the low byte goes first; bits above the sixteenth are dropped.
void U16(std::vector<unsigned char>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void U32(std::vector<unsigned char>* out, uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

// Raw deflate (no zlib header), as zip's method 8 wants it; empty when it fails.
std::vector<unsigned char> Deflate(const std::vector<unsigned char>& data) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // The negative window size is what asks zlib for a raw stream; 9 is its strongest compression
    // level.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete.
    // Any status but Z_STREAM_END counts as failure below.
    std::vector<unsigned char> out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : std::vector<unsigned char>{};
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::vector<unsigned char> WriteZip(const std::vector<ZipEntry>& entries, uint16_t dosTime,
                                    uint16_t dosDate) {
    const uint64_t limit = 0xFFFFFFFFu;
    std::vector<unsigned char> out, central;
    if (entries.size() > 0xFFFF) return {};
    for (const ZipEntry& e : entries) {
        if (e.data.size() >= limit || e.name.size() > 0xFFFF) return {};
        std::vector<unsigned char> packed = e.data.empty() ? std::vector<unsigned char>{} : Deflate(e.data);
        // A failed deflate and one that saves nothing both end in storing the data as it is: 10
        // bytes that pack to 12 are stored as 10, with method 0.
        bool deflated = !packed.empty() && packed.size() < e.data.size();
        const std::vector<unsigned char>& stored = deflated ? packed : e.data;
        uint32_t crc = uint32_t(crc32(0, e.data.data(), uInt(e.data.size())));
        uint16_t flags = IsAscii(e.name) ? 0 : 0x0800;  // bit 11: the name is UTF-8
        uint64_t offset = out.size();
        // 30 is the fixed length of a local header. Testing the sum in 64 bits first keeps the
        // later casts of offset and sizes to 32 bits exact.
        if (offset + 30 + e.name.size() + stored.size() >= limit) return {};
        // The local and the central record share this run of fields in the same order, so one
        // lambda keeps them in agreement. The CRC is that of the unpacked data, whichever method
        // is used.
        auto header = [&](std::vector<unsigned char>* to) {
            U16(to, 20);  // version needed: 2.0, deflate
            U16(to, flags);
            U16(to, deflated ? 8 : 0);
            U16(to, dosTime);
            U16(to, dosDate);
            U32(to, crc);
            U32(to, uint32_t(stored.size()));
            U32(to, uint32_t(e.data.size()));
            U16(to, uint32_t(e.name.size()));
            U16(to, 0);  // no extra field
        };
        U32(&out, 0x04034B50);
        header(&out);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), stored.begin(), stored.end());
        U32(&central, 0x02014B50);
        U16(&central, 20);  // made by MS-DOS (FAT attributes), version 2.0
        header(&central);
        U16(&central, 0);     // comment
        U16(&central, 0);     // disk
        U16(&central, 0);     // internal attributes
        U32(&central, 0x20);  // external: the archive attribute of a plain file
        // Points to the start of the entry's local header, which is why offset was taken before
        // anything of the entry was appended.
        U32(&central, uint32_t(offset));
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    uint64_t centralOffset = out.size();
    if (centralOffset + central.size() >= limit) return {};
    out.insert(out.end(), central.begin(), central.end());
    U32(&out, 0x06054B50);
    U16(&out, 0);
    U16(&out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same in an
    // archive of one part.
    U16(&out, uint32_t(entries.size()));
    U16(&out, uint32_t(entries.size()));
    U32(&out, uint32_t(central.size()));
    U32(&out, uint32_t(centralOffset));
    U16(&out, 0);
    return out;
}
