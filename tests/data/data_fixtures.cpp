/*
 * Builds test inputs byte by byte in memory and writes each one to disk in one go. The container
 * and RAR writers append to one buffer, so its current length is the file offset of whatever comes
 * next, and both finish through WriteDiskFile. ScopedWorkDir decides where relative paths land. It
 * changes the current directory of the whole process, so objects of this type may nest but must
 * not overlap on several threads.
 */
#include "data_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "data/cr_container.h"
#include "data/lzrw3.h"
#include "data/vfile.h"
#include "test_support.h"

namespace fs = std::filesystem;

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes ReadDiskFile(const fs::path& path) {
    // A file that cannot be opened reads as empty, the same result as a file of zero bytes.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteDiskFile(const fs::path& path, const Bytes& bytes) {
    // A bare name such as "photo.bmp" has no parent path, so there is no folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteDiskFile(const fs::path& path, const std::string& text) {
    WriteDiskFile(path, ToBytes(text));
}

ScopedWorkDir::ScopedWorkDir() {
    // Taken before the switch, since the destructor needs the old folder to return to.
    previous_ = fs::current_path();
    dir_ = vtest::MakeScratchFolder("vork-data");
    fs::current_path(dir_);
    ResetDataFile();
}

ScopedWorkDir::~ScopedWorkDir() {
    ResetDataFile();
    // Leaves the folder before deleting it, because some systems refuse to remove a current
    // directory. The error code keeps remove_all from throwing out of the destructor.
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void ResetDataFile() {
    SetDataFile("no-such-data-file.dat");
}

namespace {

void Put32(Bytes& b, uint32_t v) {
    // Lowest byte first: 0x3A210000 is stored as 00 00 21 3A.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// A RAR 1.5-4.x block: CRC16 (low half of the CRC32 of everything after it), type,
// flags, size, then the rest.
void PutBlock(Bytes& out, unsigned type, unsigned flags, const Bytes& rest) {
    Bytes body;
    body.push_back(static_cast<unsigned char>(type));
    Put16(body, flags);
    // The size counts the whole block: 2 bytes of CRC, 1 of type, 2 of flags and 2 of size make 7.
    // The main header's 6 bytes thus give 13.
    Put16(body, static_cast<uint32_t>(rest.size() + 7));
    body.insert(body.end(), rest.begin(), rest.end());
    Put16(out, crc32_z(0, body.data(), body.size()) & 0xFFFF);
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

void WriteContainer(const fs::path& path, const std::vector<CrFixtureEntry>& entries, const char* magic) {
    // Keeps 16 bytes free for the header, which is filled in last because the directory's offset
    // is known only after all the data is written.
    Bytes out(16, 0);
    std::vector<CrEntry> directory;
    for (const auto& e : entries) {
        CrEntry d{};
        d.offset = static_cast<int>(out.size());
        d.method = e.method;
        Bytes stored = e.data;
        if (e.method == CR_METHOD_LZRW3 && !e.raw)
            Lzrw3Compress(e.data.data(), static_cast<int>(e.data.size()), &stored);
        out.insert(out.end(), stored.begin(), stored.end());
        // A size given by the fixture goes into the directory as it is, while the stored bytes
        // stay unchanged, so a test can make the two disagree. For raw data the default unpacked
        // size is the stored length.
        d.packedSize = e.packedSize >= 0 ? e.packedSize : static_cast<int>(stored.size());
        d.unpackedSize = e.unpackedSize >= 0 ? e.unpackedSize : static_cast<int>(e.data.size());
        // The entry starts zeroed and the copy stops one byte short, so a long name is cut but
        // still ends in a zero.
        std::strncpy(d.name, e.name.c_str(), sizeof d.name - 1);
        directory.push_back(d);
    }
    CrHeader header{};
    // Copies exactly 8 bytes, so magic must point to at least that many.
    std::memcpy(header.magic, magic, 8);
    header.directoryOffset = static_cast<int>(out.size());
    header.entryCount = static_cast<int>(directory.size());
    CrPutHeader(header, out.data());
    for (const auto& d : directory) {
        unsigned char raw[80];
        CrPutEntry(d, raw);
        out.insert(out.end(), raw, raw + 80);
    }
    WriteDiskFile(path, out);
}

void WriteRar(const fs::path& path, const std::vector<RarFixtureEntry>& entries, bool solid, bool volume) {
    Bytes out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    Bytes main(6, 0);
    PutBlock(out, 0x73, (solid ? 0x08 : 0x00) | (volume ? 0x01 : 0x00), main);
    for (const auto& e : entries) {
        Bytes rest;
        Put32(rest, static_cast<uint32_t>(e.data.size()));  // packed
        Put32(rest, static_cast<uint32_t>(e.data.size()));  // unpacked
        rest.push_back(static_cast<unsigned char>(e.hostOs));
        Put32(rest, e.crc ? e.crc : static_cast<uint32_t>(crc32_z(0, e.data.data(), e.data.size())));
        Put32(rest, 0x3A210000);  // a DOS date in 2009
        rest.push_back(static_cast<unsigned char>(e.unpackVersion));
        rest.push_back(0x30);
        Put16(rest, static_cast<uint32_t>(e.name.size()));
        // For Unix the attributes are a file mode, 0x81A4 being octal 100644, a regular file;
        // otherwise they are the DOS archive bit.
        Put32(rest, e.hostOs == 3 ? 0x81A4 : 0x20);
        rest.insert(rest.end(), e.name.begin(), e.name.end());
        // 0x8000: the packed data follows the header.
        unsigned flags = 0x8000 | e.flags | (solid && &e != &entries.front() ? 0x10 : 0);
        Bytes block;
        PutBlock(block, 0x74, flags, rest);
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    PutBlock(out, 0x7B, 0x4000, {});
    WriteDiskFile(path, out);
}

#ifdef VORK_TEST_DATA_DIR  // the fuzz seed maker shares the writers, not the samples
std::string RarSample(const char* name) {
    return std::string(VORK_TEST_DATA_DIR) + "/rar/" + name;
}
#endif
