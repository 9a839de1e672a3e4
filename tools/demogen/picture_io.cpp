// Picture files (JPEG through libjpeg, 24-bit BMP) and TrueType text drawn into pictures.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "demogen.h"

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

// The same faces that the reader's font lookup substitutes for Verdana on this system.
namespace {
FT_Library g_ft = nullptr;
FT_Face g_regular = nullptr;
FT_Face g_bold = nullptr;

FT_Face OpenFace(const char* const* candidates) {
    for (const char* const* c = candidates; *c; ++c) {
        FT_Face face;
        if (FT_New_Face(g_ft, *c, 0, &face) == 0) return face;
    }
    return nullptr;
}

FT_Face Face(bool bold, int pixelSize) {
    FT_Face face = bold && g_bold ? g_bold : g_regular;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    return face;
}
}  // namespace

bool InitPictureText() {
    if (FT_Init_FreeType(&g_ft) != 0) return false;
    static const char* const regular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                          "/usr/share/fonts/TTF/DejaVuSans.ttf", nullptr};
    static const char* const bold[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                       "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf", nullptr};
    g_regular = OpenFace(regular);
    g_bold = OpenFace(bold);
    return g_regular != nullptr;
}

int MeasureText(const std::string& text, int pixelSize, bool bold) {
    FT_Face face = Face(bold, pixelSize);
    long width = 0;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
        width += face->glyph->advance.x;
    }
    return int(width >> 6);
}

void DrawText(Picture& p, int x, int baseline, const std::string& text, int pixelSize, uint32_t color,
              bool bold) {
    FT_Face face = Face(bold, pixelSize);
    long pen = long(x) << 6;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        int left = int(pen >> 6) + g->bitmap_left;
        int top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                int px = left + int(col), py = top + int(row);
                if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
                uint8_t cover = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                if (cover) p.At(px, py) = Mix(p.At(px, py), color, cover / 255.0f);
            }
        }
        pen += g->advance.x;
    }
}

void DrawTextCentered(Picture& p, int cx, int baseline, const std::string& text, int pixelSize,
                      uint32_t color, bool bold) {
    DrawText(p, cx - MeasureText(text, pixelSize, bold) / 2, baseline, text, pixelSize, color, bold);
}
