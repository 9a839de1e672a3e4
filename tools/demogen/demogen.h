// demogen: builds every file of the bundled demo issue from the sources in demo/.
// Everything is synthesised here; the same sources always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Where the generator writes: files go into the data file, work files feed later build steps.
struct OutputDirs {
    std::string source;  // demo/
    std::string files;   // everything packed into vork.dat
    std::string work;    // intermediate files (the WAV that lame encodes)
};

bool WriteFile(const std::string& path, const Bytes& bytes);
bool ReadFile(const std::string& path, Bytes& bytes);
bool ReadText(const std::string& path, std::string& text);
// The names in a folder (without "." and ".."), sorted; fails the run when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);
void Fail(const char* format, ...);  // prints "demogen: ..." and exits 1

void PutU16(Bytes& b, uint32_t v);  // little-endian
void PutU32(Bytes& b, uint32_t v);
void PutF32(Bytes& b, float v);

// Deterministic pseudo-random numbers (the build must not depend on the C library's rand()).
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // 0 .. 1
    float Signed() { return Unit() * 2.0f - 1.0f; }                // -1 .. 1
};

// 24-bit picture, row-major, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t Get(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

uint32_t Rgb(int r, int g, int b);
uint32_t Mix(uint32_t a, uint32_t b, float t);  // t = 0 gives a
bool WriteJpeg(const std::string& path, const Picture& picture, int quality = 90);
bool WriteBmp(const std::string& path, const Picture& picture);  // 24 bits, bottom-up, data at 54

// Text in pictures, through the reader's text engine.
bool InitPictureText();
void DrawText(Picture& p, int x, int baseline, const std::string& text, int pixelSize, uint32_t color,
              bool bold = false);
int MeasureText(const std::string& text, int pixelSize, bool bold = false);
void DrawTextCentered(Picture& p, int cx, int baseline, const std::string& text, int pixelSize,
                      uint32_t color, bool bold = false);

// The steps, one per source file of the generator.
void MakeDosFont(const OutputDirs& dirs);
void MakePictures(const OutputDirs& dirs);
void MakeMusic(const OutputDirs& dirs);
void MakeSounds(const OutputDirs& dirs);
void MakeTextScreens(const OutputDirs& dirs);
void MakeScene(const OutputDirs& dirs);
void CopyArticles(const OutputDirs& dirs);
