/*
 * Builds test inputs and records output. Pictures and key files are built as byte vectors that a
 * test can write to disk with WriteFile or wrap in a MemoryFile. RecordingDevice takes the place
 * of a drawing device: its overrides append one RecordedCall per submission to calls, in order,
 * and draw nothing.
 */
#include "scene_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "data/image_encode.h"

std::vector<unsigned char> EncodeJpeg(int width, int height,
                                      const std::function<uint32_t(int, int)>& colour) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = colour(x, y);
    std::vector<unsigned char> bytes;
    EncodeJPEG(pixels.data(), width, height, 100, &bytes);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this function only, so the calling test runs on without the
    // file.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<unsigned char> KeyFile(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<unsigned char> out;
    // The pair n_mat, 2 becomes nine bytes: six for @n_mat, a zero, the digit and a zero.
    for (const auto& [key, value] : pairs) {
        std::string k = "@" + key;
        out.insert(out.end(), k.begin(), k.end());
        out.push_back(0);
        out.insert(out.end(), value.begin(), value.end());
        out.push_back(0);
    }
    return out;
}

MemoryFile::MemoryFile(std::vector<unsigned char> data) : bytes(std::move(data)) {
    // Taken before the zero is appended, so file.size leaves out the terminator.
    int size = int(bytes.size());
    bytes.push_back(0);
    file.kind = VFILE_MEMORY;
    // Must follow the push_back, which may reallocate and move the buffer.
    file.data = bytes.data();
    file.size = size;
}

void RecordingDevice::TexturedTri(const pdVector vertices[3], const pdUV uv1[3], const pdUV uv2[3],
                                  int texture1, int texture2, int flags) {
    RecordedCall c;
    c.flags = flags;
    c.texture1 = texture1;
    c.texture2 = texture2;
    c.hasUv1 = uv1 != nullptr;
    c.hasUv2 = uv2 != nullptr;
    c.worldX = worldMatrix.at(3, 0);
    for (int i = 0; i < 3; ++i) {
        c.position[i] = vertices[i];
        // For uv2 only its presence is recorded, not its coordinates.
        if (uv1) c.uv1[i] = uv1[i];
    }
    calls.push_back(c);
}

void RecordingDevice::Sprite3D(const pdVector& position, float, float, int texture, int mode) {
    RecordedCall c;
    c.sprite = true;
    c.texture1 = texture;
    c.flags = mode;
    c.worldX = worldMatrix.at(3, 0);
    c.position[0] = position;
    calls.push_back(c);
}
