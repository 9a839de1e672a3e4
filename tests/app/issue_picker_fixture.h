// What the picker's tests share: an issue whose title picture is one known colour, a
// picker of N plain entries, and where an entry's tile is.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/issue_picker.h"
#include "data_fixtures.h"

namespace picker_fixture {

namespace fs = std::filesystem;

constexpr uint32_t kTitleColour = 0xC04020;

// An uncompressed 24-bit BMP of one colour.
inline Bytes SolidBmp(int width, int height, uint32_t colour) {
    const int stride = (width * 3 + 3) & ~3;
    const int size = 54 + stride * height;
    Bytes b(size, 0);
    auto put = [&](int at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(54 + y * stride + x * 3, colour, 3);
    return b;
}

inline void MakeIssueWithTitle(const fs::path& folder) {
    fs::create_directories(folder / "data");
    WriteContainer(folder / "data/vork.dat", {{"vork.cfg", ToBytes("!titlepic file title.bmp\n"), 0},
                                              {"title.bmp", SolidBmp(320, 240, kTitleColour), 0}});
}

inline IssuePicker PickerOf(int count) {
    IssuePicker p;
    for (int i = 0; i < count; ++i)
        p.entries.push_back({{"issue" + std::to_string(i), "/issues/" + std::to_string(i)}, {}});
    return p;
}

inline void TileCentre(const IssuePicker& p, int index, int* x, int* y) {
    int left = 0, top = 0, w = 0, h = 0;
    ASSERT_EQ(IssuePickerTile(p, index, &left, &top, &w, &h), 1) << "entry " << index << " not in view";
    *x = left + w / 2;
    *y = top + h / 2;
}

}  // namespace picker_fixture
