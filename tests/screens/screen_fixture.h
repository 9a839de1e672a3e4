// A headless program state for the screens: display, fonts, frame buffers, plain
// pictures and a configuration table made by the test, in a private folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace screens_test {

constexpr uint32_t kFullColor = 0x202020;
constexpr uint32_t kStripColor = 0x101010;

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// A 24-bit BMP of the given pixels (width x height, top row first).
std::string MakeBMP(int width, int height, const std::vector<uint32_t>& pixels);

class ScreenTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a configuration line.
    void AddLine(const char* section, const char* key, const char* value);
    // Three topics; the first has three AUA articles, the second one text-screen article.
    void UseSmallIssue();
    std::filesystem::path dir_;
    // Where saved articles go: the reader's own folder, outside the issue in dir_.
    std::filesystem::path saveDir_;

  private:
    std::filesystem::path saved_;
};

}  // namespace screens_test
