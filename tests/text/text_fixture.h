// A private folder with DejaVu fonts under the names the program asks for, the text engine
// started, and every report of the text code recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/image_encode.h"
#include "test_fonts.h"
#include "test_support.h"
#include "text/font.h"

namespace texttest {

namespace fs = std::filesystem;

// One list shared by every source file that includes this header. It lives as long as the program,
// so SetUp clears it for each test.
inline std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

inline void Record(const char*, const char* message) {
    // The text is copied into a string, so the caller's buffer may go away afterwards.
    Messages().push_back(message);
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    // A bare file name has an empty parent, for which there is no folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes can be read by another
    // program as soon as this returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 24-bit BMP, bottom row first, filled by colour(x, y).
template <typename F>
void WriteBMP(const fs::path& path, int w, int h, F colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
    std::vector<unsigned char> bytes;
    EncodeBMP(pixels.data(), w, h, &bytes);
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

class TextTest : public ::testing::Test {
  protected:
    // The order matters: the old folder is saved before it is left, and the sink is set before the
    // engine starts, so that start-up reports are recorded too. If the engine does not start, the
    // test body is skipped but TearDown still runs.
    void SetUp() override {
        saved_ = fs::current_path();
        dir_ = vtest::MakeScratchFolder("vork-text");
        vtest::CopyTestFonts(dir_ / "data");
        fs::current_path(dir_);
        Messages().clear();
        SetTextErrorSink(Record);
        ASSERT_EQ(1, InitTextEngine());
        pixels_.assign(640 * 480, 0);
        ResetText(pixels_.data(), 640, 480);
    }
    void TearDown() override {
        DoneTextEngine();
        SetTextErrorSink(nullptr);
        // The scratch folder is left before it is removed, since Windows does not delete a current
        // folder.
        fs::current_path(saved_);
        fs::remove_all(dir_);
    }

    // Rows follow each other, so (3, 2) is element 2 * 640 + 3 = 1283. x must be 0 to 639 and y 0
    // to 479.
    uint32_t& At(int x, int y) { return pixels_[static_cast<size_t>(y) * 640 + x]; }
    // The size stays the same, so the buffer handed to ResetText stays in place.
    void Fill(uint32_t colour) { pixels_.assign(640 * 480, colour); }
    // Leftmost column with a pixel different from background, -1 if none.
    int FirstInkColumn(uint32_t background) {
        // Columns are the outer loop, so the first difference found is the leftmost one.
        for (int x = 0; x < 640; x++) {
            for (int y = 0; y < 480; y++) {
                if (At(x, y) != background) return x;
            }
        }
        return -1;
    }
    int InkCount(uint32_t background) {
        int n = 0;
        for (uint32_t p : pixels_) n += p != background;
        return n;
    }

    fs::path saved_, dir_;
    std::vector<uint32_t> pixels_;
};

}  // namespace texttest
