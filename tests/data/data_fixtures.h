// Fixtures the data tests make themselves: a private working folder, containers and
// RAR 2.0 archives with stored entries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(const std::string& text);
Bytes ReadDiskFile(const std::filesystem::path& path);
void WriteDiskFile(const std::filesystem::path& path, const Bytes& bytes);
void WriteDiskFile(const std::filesystem::path& path, const std::string& text);

// Makes a fresh folder the current directory for the life of the object.
class ScopedWorkDir {
  public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    const std::filesystem::path& path() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

struct CrFixtureEntry {
    std::string name;
    Bytes data;
    int method = 0;       // 0 stored, 3 LZRW3 (compressed here)
    int packedSize = -1;  // -1: the real one
    int unpackedSize = -1;
    bool raw = false;  // data already in its stored form
};
// Writes a container; directory at the end. magic is written as given.
void WriteContainer(const std::filesystem::path& path, const std::vector<CrFixtureEntry>& entries,
                    const char* magic = "CRDATA00");

struct RarFixtureEntry {
    std::string name;
    Bytes data;
    int hostOs = 2;  // 0 MS-DOS, 2 Win32, 3 Unix
    int unpackVersion = 20;
    uint32_t crc = 0;    // 0: the real CRC32
    unsigned flags = 0;  // more file header flags: 0x01, 0x02 split across volumes
};
// RAR 2.0 format with stored (method 0x30) entries, names stored as their bytes; solid
// sets the main header flag, volume the one of a multi-volume archive.
void WriteRar(const std::filesystem::path& path, const std::vector<RarFixtureEntry>& entries,
              bool solid = false, bool volume = false);
// Path of an archive made by RAR itself, under tests/data/rar/.
std::string RarSample(const char* name);

// Forgets any data file so that lookups reach only loose files.
void ResetDataFile();
