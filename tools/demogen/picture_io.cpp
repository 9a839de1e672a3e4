// Picture files (JPEG through libjpeg, 24-bit BMP) and text drawn into pictures.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "demogen.h"
#include "text/font.h"

uint32_t Rgb(int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto ch = [&](int shift) {
        float x = float((a >> shift) & 255), y = float((b >> shift) & 255);
        return int(std::lround(x + (y - x) * t));
    };
    return Rgb(ch(16), ch(8), ch(0));
}

namespace {
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->output_message)(info);
    std::longjmp(err->jump, 1);
}
}  // namespace

bool WriteJpeg(const std::string& path, const Picture& picture, int quality) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    std::vector<uint8_t> row(size_t(picture.width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(f);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = picture.Get(x, y);
            row[size_t(x) * 3 + 0] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

bool WriteBmp(const std::string& path, const Picture& picture) {
    int fill = picture.width % 4;  // rows padded to a multiple of four bytes
    uint32_t rowBytes = uint32_t(picture.width) * 3 + uint32_t(fill);
    uint32_t dataBytes = rowBytes * uint32_t(picture.height);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    PutU32(b, 54 + dataBytes);
    PutU32(b, 0);
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, uint32_t(picture.width));
    PutU32(b, uint32_t(picture.height));
    PutU16(b, 1);
    PutU16(b, 24);
    PutU32(b, 0);
    PutU32(b, dataBytes);
    PutU32(b, 2835);
    PutU32(b, 2835);
    PutU32(b, 0);
    PutU32(b, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = picture.Get(x, y);
            b.push_back(uint8_t(p));
            b.push_back(uint8_t(p >> 8));
            b.push_back(uint8_t(p >> 16));
        }
        for (int i = 0; i < fill; ++i) b.push_back(0);
    }
    return WriteFile(path, b);
}

// Text goes through the reader's own text engine, with the fonts it finds (Verdana, or the
// system's substitute for it).
namespace {
void OnTextError(const char*, const char* message) {
    Fail("text engine: %s", message);
}

// Sizes are given in pixels of the em; the engine counts points at 96 dpi.
void Style(int pixelSize, uint32_t color, bool bold) {
    SetTextSize(std::max(1, (pixelSize * 3 + 2) / 4));
    SetTextColor(int(color >> 16 & 255), int(color >> 8 & 255), int(color & 255));
    SelectFont("verdana", bold ? 1 : 0, 0, 0);
}
}  // namespace

bool InitPictureText() {
    SetTextErrorSink(OnTextError);
    return InitTextEngine() != 0;
}

int MeasureText(const std::string& text, int pixelSize, bool bold) {
    Style(pixelSize, 0xFFFFFF, bold);
    return TextWidth(text.c_str());
}

void DrawText(Picture& p, int x, int baseline, const std::string& text, int pixelSize, uint32_t color,
              bool bold) {
    SetTextTarget(p.pixels.data(), p.width, p.height);
    Style(pixelSize, color, bold);
    Write(text.c_str(), x, baseline);
}

void DrawTextCentered(Picture& p, int cx, int baseline, const std::string& text, int pixelSize,
                      uint32_t color, bool bold) {
    DrawText(p, cx - MeasureText(text, pixelSize, bold) / 2, baseline, text, pixelSize, color, bold);
}
