// demogen SOURCE_DIR FILES_DIR WORK_DIR
// Writes every file of the demo issue into FILES_DIR (to be packed into vork.dat) and the
// intermediate files of later build steps into WORK_DIR.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "demogen.h"

// Does not return, and callers count on that: they go on without a check of their own. std::exit
// skips the destructors of local objects.
void Fail(const char* format, ...) {
    std::fprintf(stderr, "demogen: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::exit(1);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector may have a null data pointer, so fwrite is left out and an empty file counts
    // as success.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write; it
    // also flushes, so a full disk may show up only here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// When the file cannot be opened, the caller's bytes stay as they were; otherwise they are
// replaced.
bool ReadFile(const std::string& path, Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

bool ReadText(const std::string& path, std::string& text) {
    Bytes b;
    if (!ReadFile(path, b)) return false;
    text.assign(b.begin(), b.end());
    return true;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error) Fail("no folder %s", folder.c_str());
    // Directory order is unspecified, and sorting keeps the order of work the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

void PutU16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void PutU32(Bytes& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

void PutF32(Bytes& b, float v) {
    uint32_t u;
    // Copies the bit pattern without converting the value: 1.0f is stored as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    PutU32(b, u);
}

static void MakeDir(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Checking the result instead of ec lets a folder that already exists pass.
    if (!std::filesystem::is_directory(path, ec)) Fail("cannot create folder %s", path.c_str());
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: demogen SOURCE_DIR FILES_DIR WORK_DIR\n");
        return 2;
    }
    OutputDirs dirs{argv[1], argv[2], argv[3]};
    MakeDir(dirs.files);
    MakeDir(dirs.work);
    // Must come before the steps that draw text into pictures.
    if (!InitPictureText()) Fail("no TrueType font for the pictures' text");

    CopyArticles(dirs);
    MakeDosFont(dirs);
    MakeTextScreens(dirs);
    MakePictures(dirs);
    MakeSounds(dirs);
    MakeMusic(dirs);
    MakeScene(dirs);
    return 0;
}
