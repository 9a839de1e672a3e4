// Picture files (JPEG and 24-bit BMP) and text drawn into pictures.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "data/image_encode.h"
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

bool WriteJpeg(const std::string& path, const Picture& picture, int quality) {
    Bytes bytes;
    return EncodeJPEG(picture.pixels.data(), picture.width, picture.height, quality, &bytes) &&
           WriteFile(path, bytes);
}

bool WriteBmp(const std::string& path, const Picture& picture) {
    Bytes bytes;
    EncodeBMP(picture.pixels.data(), picture.width, picture.height, &bytes);
    return !bytes.empty() && WriteFile(path, bytes);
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
