// Fixtures of the scene tests: JPEG pictures on disk, 3VS key files in memory, and a
// device that records what the renderer submits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/vfile.h"
#include "engine3d/pd3d.h"

// A baseline JPEG of the given size, each pixel 0x00RRGGBB from colour(x, y).
std::vector<unsigned char> EncodeJpeg(int width, int height, const std::function<uint32_t(int, int)>& colour);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

// "@key\0value\0" pairs.
std::vector<unsigned char> KeyFile(const std::vector<std::pair<std::string, std::string>>& pairs);

// A memory file over bytes (which must outlive it and end with a zero byte).
struct MemoryFile {
    std::vector<unsigned char> bytes;
    VFile file;
    explicit MemoryFile(std::vector<unsigned char> data);
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
};

struct RecordedCall {
    bool sprite = false;
    int flags = 0;
    int texture1 = 0;
    int texture2 = 0;
    bool hasUv1 = false;
    bool hasUv2 = false;
    float worldX = 0;  // translation x of the world matrix at the call: tells meshes apart
    pdVector position[3];
    pdUV uv1[3];
};

class RecordingDevice : public pd3Dsoftware {
  public:
    RecordingDevice() : pd3Dsoftware(0, 640, 480) {}
    void TexturedTri(const pdVector vertices[3], const pdUV uv1[3], const pdUV uv2[3], int texture1,
                     int texture2, int flags) override;
    void Sprite3D(const pdVector& position, float width, float height, int texture, int mode) override;
    std::vector<RecordedCall> calls;
};
