// Every picture of the issue, drawn procedurally: the reader's fixed pictures, the title and
// splash, the clock digits, the floater sprites, the article pictures and the scene textures.
#include <algorithm>
#include <cmath>

#include "demogen.h"

namespace {
// Computes pixels in memory and saves them as JPEG or BMP. The helpers at the top supply plasma
// and its palette, clipped rectangles, gradients and shadowed text; on these the drawing functions
// build, each returning a finished Picture that MakePictures hands to Save. The file name's ending
// chooses the format there: pictures keyed with kMagenta need .bmp, because JPEG is lossy and
// would blur the key colour. Functions that write text rely on InitPictureText having run first.
constexpr float kPi = 3.14159265f;
constexpr uint32_t kMagenta = 0xFF00FF;  // the sprites' and transparent pictures' "no pixel"

void Save(const OutputDirs& d, const std::string& name, const Picture& p) {
    bool bmp = name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
    if (!(bmp ? WriteBmp(d.files + "/" + name, p) : WriteJpeg(d.files + "/" + name, p)))
        Fail("cannot write %s", name.c_str());
}

float Plasma(float x, float y, float t) {
    // Averages four sine waves, one of them in rings around (320, 240). t only shifts phases, so
    // each value gives another still image; callers scale x and y for finer or coarser swirls.
    float v = std::sin(x * 0.031f + t) + std::sin(y * 0.023f - t * 0.7f) +
              std::sin((x + y) * 0.017f + t * 1.3f) +
              std::sin(std::sqrt((x - 320) * (x - 320) + (y - 240) * (y - 240)) * 0.029f);
    return v * 0.25f;  // -1 .. 1
}

uint32_t Palette(float v, float shift) {  // v in -1..1
    // The range -1 to 1 covers one full turn, so both ends give the same colour. The three
    // channels are a third of a turn apart.
    float a = (v + 1) * kPi + shift;
    return Rgb(int(128 + 127 * std::sin(a)), int(128 + 127 * std::sin(a + 2.094f)),
               int(128 + 127 * std::sin(a + 4.188f)));
}

void FillRect(Picture& p, int x0, int y0, int x1, int y1, uint32_t c, float alpha = 1.0f) {
    // x1 and y1 are exclusive. The bounds are clipped to the picture, so a rectangle that sticks
    // out is cut and an empty one draws nothing.
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) p.At(x, y) = Mix(p.At(x, y), c, alpha);
}

void VerticalGradient(Picture& p, uint32_t top, uint32_t bottom) {
    for (int y = 0; y < p.height; ++y) {
        // Dividing by the height less one makes the last row exactly the bottom colour; a single
        // row would divide by zero, so it takes the top colour.
        uint32_t c = Mix(top, bottom, p.height > 1 ? float(y) / float(p.height - 1) : 0);
        for (int x = 0; x < p.width; ++x) p.At(x, y) = c;
    }
}

void Shadowed(Picture& p, int x, int y, const std::string& s, int size, uint32_t c, bool bold = false) {
    // The shadow goes first, or it would cover the letters.
    DrawText(p, x + 1, y + 1, s, size, 0x000000, bold);
    DrawText(p, x, y, s, size, c, bold);
}

void ShadowedCentered(Picture& p, int cx, int y, const std::string& s, int size, uint32_t c,
                      bool bold = false) {
    Shadowed(p, cx - MeasureText(s, size, bold) / 2, y, s, size, c, bold);
}

// The reader's background: a dark blue plasma, calm enough to read white text over.
Picture Background() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            float v = Plasma(float(x), float(y), 0.4f);
            float fy = float(y) / 480.0f;
            int r = int(18 + 14 * v + 10 * fy), g = int(26 + 12 * v), b = int(52 + 22 * v - 12 * fy);
            float dx = (x - 320) / 320.0f, dy = (y - 240) / 240.0f;
            // Darkens towards the corners: the factor is 1 in the centre, 0.65 at the middle of an
            // edge and 0.3 in a corner.
            float vig = 1.0f - 0.35f * (dx * dx + dy * dy);
            p.At(x, y) = Rgb(int(r * vig), int(g * vig), int(b * vig));
        }
    }
    for (int y = 8; y < 480; y += 16)
        for (int x = 8; x < 640; x += 16) p.At(x, y) = Mix(p.At(x, y), 0x6080C0, 0.35f);
    return p;
}

Picture Strip(uint32_t top, uint32_t bottom) {
    Picture p(640, 80);
    VerticalGradient(p, top, bottom);
    // These two lines must follow the gradient, which repaints the whole strip.
    FillRect(p, 0, 0, 640, 1, 0x7090D0);
    FillRect(p, 0, 1, 640, 2, 0x304070);
    return p;
}

Picture MenuStrip() {
    Picture p = Strip(0x1A2448, 0x080C1C);
    Shadowed(p, 16, 24, "VORK", 18, 0xC8D8FF, true);
    Shadowed(p, 16, 44, "issue 1", 11, 0x8090C0);
    DrawText(p, 110, 26, "Up / Down or mouse: choose a topic     Enter or click: open it", 11, 0xD0D8F0);
    DrawText(p, 110, 44, "Esc: leave the magazine (the outro plays)     1 - 8: pick a track     P: volume",
             11, 0xD0D8F0);
    DrawText(p, 110, 64, "Read the topic \"Reading Vork\" first: it explains every key.", 10, 0x8898C8);
    FillRect(p, 604, 22, 640, 44, 0x000000, 0.5f);  // under the clock
    return p;
}

Picture ViewerStrip() {
    Picture p = Strip(0x1A2448, 0x080C1C);
    FillRect(p, 160, 24, 472, 75, 0x000000, 0.35f);  // the article list
    FillRect(p, 160, 24, 472, 25, 0x405080);
    DrawText(p, 10, 20, "Left / Right:", 10, 0xB0C0E8, true);
    DrawText(p, 10, 33, "turn the page", 10, 0xD0D8F0);
    DrawText(p, 10, 48, "Up / Down:", 10, 0xB0C0E8, true);
    DrawText(p, 10, 61, "next article", 10, 0xD0D8F0);
    DrawText(p, 484, 20, "Esc: menu", 10, 0xD0D8F0);
    DrawText(p, 484, 33, "S: save", 10, 0xD0D8F0);
    DrawText(p, 484, 46, "click: help", 10, 0xD0D8F0);
    DrawText(p, 484, 59, "X: quit", 10, 0xD0D8F0);
    FillRect(p, 604, 22, 640, 44, 0x000000, 0.5f);
    return p;
}

Picture TopBar() {
    Picture p(640, 20);
    VerticalGradient(p, 0x34467C, 0x141C3C);
    FillRect(p, 0, 19, 640, 20, 0x6A80C0);
    Shadowed(p, 6, 15, "VORK", 12, 0xE0E8FF, true);
    FillRect(p, 54, 3, 55, 17, 0x6A80C0);
    FillRect(p, 560, 3, 561, 17, 0x6A80C0);
    return p;
}

// Shown over the screen by the message overlay; black adds nothing.
Picture HelpOverlay() {
    Picture p(640, 480, 0);
    FillRect(p, 90, 60, 550, 420, 0x101830);
    FillRect(p, 90, 60, 550, 62, 0x6080C0);
    FillRect(p, 90, 418, 550, 420, 0x6080C0);
    ShadowedCentered(p, 320, 95, "Keys of the article viewer", 20, 0xFFFFFF, true);
    const char* keys[][2] = {{"Left, Page Up", "previous page"},
                             {"Right, Page Down", "next page"},
                             {"Home / End", "first / last page"},
                             {"Up / Down", "previous / next article"},
                             {"click left / right edge", "previous / next page"},
                             {"click an article line", "open that article"},
                             {"click a link", "open it in your browser"},
                             {"S", "save the article as HTML"},
                             {"1 - 8", "play that track"},
                             {"P", "volume (100, 80, ... 0)"},
                             {"Esc, right click", "back to the menu"},
                             {"X", "leave at once (outro)"}};
    // Baselines run from 135 in steps of 22, so twelve rows end at 377; a thirteenth would land at
    // 399, almost on the hint at 405.
    int y = 135;
    for (auto& k : keys) {
        DrawText(p, 130, y, k[0], 13, 0xA8C0FF, true);
        DrawText(p, 340, y, k[1], 13, 0xE8E8E8);
        y += 22;
    }
    ShadowedCentered(p, 320, 405, "There is one more mode. Its name is what a stone does to a pond.", 11,
                     0x8898C8);
    return p;
}

void Logo(Picture& p, int cx, int baseline, int size) {
    // Works inwards from six pixels to one while the glow brightens from (20, 30, 40) to (120,
    // 180, 240), so the halo is strongest next to the letters.
    for (int r = 6; r >= 1; --r) {
        uint32_t glow = Rgb(20 * (7 - r), 30 * (7 - r), 40 * (7 - r));
        for (int k = 0; k < 8; ++k) {
            float a = k * kPi / 4;
            int dx = int(std::lround(std::cos(a) * r)), dy = int(std::lround(std::sin(a) * r));
            int w = MeasureText("VORK", size, true);
            // The offset text is drawn on a copy and merged by taking the brighter value per
            // channel, so it can only add light. Drawn straight onto p, a dim copy could darken
            // the background and the earlier glow.
            Picture tmp = p;
            DrawText(tmp, cx - w / 2 + dx, baseline + dy, "VORK", size, glow, true);
            for (size_t i = 0; i < p.pixels.size(); ++i) {
                uint32_t a1 = p.pixels[i], b1 = tmp.pixels[i];
                p.pixels[i] = Rgb(std::max(a1 >> 16 & 255, b1 >> 16 & 255),
                                  std::max(a1 >> 8 & 255, b1 >> 8 & 255), std::max(a1 & 255, b1 & 255));
            }
        }
    }
    DrawTextCentered(p, cx, baseline, "VORK", size, 0xFFFFFF, true);
}

Picture Title() {
    Picture p(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            float a = (Plasma(float(x) * 1.4f, float(y) * 1.4f, 2.0f) + 1) * kPi;
            float dim = 0.55f + 0.45f * std::sin(y * kPi / 480.0f);
            p.At(x, y) = Rgb(int(dim * (50 + 45 * std::sin(a))), int(dim * (25 + 25 * std::sin(a + 1.2f))),
                             int(dim * (110 + 90 * std::sin(a + 2.4f))));
        }
    }
    // Before the logo and the captions, so that the letters are not striped.
    for (int y = 0; y < 480; y += 2) FillRect(p, 0, y, 640, y + 1, 0x000000, 0.25f);  // scan lines
    Logo(p, 320, 230, 110);
    ShadowedCentered(p, 320, 285, "issue 1", 24, 0xD8E4FF, true);
    ShadowedCentered(p, 320, 320, "the magazine that reads itself", 16, 0xC0D0F0);
    ShadowedCentered(p, 320, 440, "press a key", 11, 0x8090B0);
    return p;
}

Picture Splash() {
    Picture p(400, 220);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.At(x, y) = Mix(0x000000, Palette(Plasma(x * 2.0f, y * 2.0f, 5.0f), 1.0f), 0.3f);
    FillRect(p, 0, 0, 400, 2, 0x8090D0);
    FillRect(p, 0, 218, 400, 220, 0x8090D0);
    Logo(p, 200, 120, 64);
    ShadowedCentered(p, 200, 160, "issue 1 is loading...", 14, 0xE0E8FF);
    ShadowedCentered(p, 200, 200, "every byte of this issue was made by its own build", 10, 0xA0B0D0);
    return p;
}

// Seven-segment digits, 6 x 11 each, on black: the clock adds them to the screen.
Picture ClockFont() {
    static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    Picture p(60, 11, 0);
    const uint32_t on = 0x90D0FF;
    for (int d = 0; d < 10; ++d) {
        int x0 = d * 6;
        uint8_t s = kSegments[d];
        // Bars across use columns 1 to 4, bars down use rows 1 to 4 or 6 to 9, so no two bars
        // share a pixel.
        auto h = [&](int y) {
            for (int x = 1; x <= 4; ++x) p.At(x0 + x, y) = on;
        };
        auto v = [&](int x, int y0, int y1) {
            for (int y = y0; y <= y1; ++y) p.At(x0 + x, y) = on;
        };
        // Each bit of s switches one bar: bits 0, 6 and 3 the ones across from top to bottom, 1
        // and 2 the right side, 4 and 5 the left.
        if (s & 0x01) h(0);
        if (s & 0x02) v(5, 1, 4);
        if (s & 0x04) v(5, 6, 9);
        if (s & 0x08) h(10);
        if (s & 0x10) v(0, 6, 9);
        if (s & 0x20) v(0, 1, 4);
        if (s & 0x40) h(5);
    }
    return p;
}

// A little round creature with eyes: the "bubble animals" of the hidden mode.
Picture BubbleCreature(uint32_t body, bool winking) {
    Picture p(32, 30, kMagenta);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 32; ++x) {
            float dx = (x - 15.5f) / 14.0f, dy = (y - 15.0f) / 13.0f;
            float d = dx * dx + dy * dy;
            // Pixels outside the ellipse of 14 by 13 keep the magenta.
            if (d > 1) continue;
            // Brightest at a point up and to the left of the centre, falling off with the squared
            // distance; the floor of 0.3 keeps the far side from going black.
            float light =
                std::clamp(1.0f - ((dx + 0.4f) * (dx + 0.4f) + (dy + 0.5f) * (dy + 0.5f)) * 0.6f, 0.3f, 1.0f);
            p.At(x, y) = Mix(0x000000, body, light);
            if (d > 0.82f) p.At(x, y) = Mix(body, 0x000000, 0.6f);
        }
    }
    auto eye = [&](int cx, int cy, bool closed) {
        for (int y = -3; y <= 3; ++y)
            for (int x = -3; x <= 3; ++x) {
                if (x * x + y * y > 9) continue;
                if (closed) {
                    if (y == 0) p.At(cx + x, cy + y) = 0x000000;
                    continue;
                }
                // The pupil is a 3 by 3 block centred one pixel to the right; the rest of the disc
                // is white.
                p.At(cx + x, cy + y) = (x - 1) * (x - 1) + y * y <= 2 ? 0x000000 : 0xFFFFFF;
            }
    };
    eye(10, 12, false);
    eye(21, 12, winking);
    // Integer division bends the mouth: the product is 20 or 12 at the two outer columns on each
    // side, which adds one row, and at most 6 in between, which adds none.
    for (int x = 11; x <= 20; ++x) p.At(x, 21 + (x - 15) * (x - 16) / 12) = 0x200810;
    return p;
}

Picture Bobble(uint32_t color) {
    Picture p(16, 16, kMagenta);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float dx = (x - 7.5f) / 7.5f, dy = (y - 7.5f) / 7.5f;
            if (dx * dx + dy * dy > 1) continue;
            // A highlight that is pure white at its centre, up and to the left, and fades quickly.
            float spec = std::exp(-((dx + 0.35f) * (dx + 0.35f) + (dy + 0.35f) * (dy + 0.35f)) * 8.0f);
            p.At(x, y) = Mix(Mix(0x000000, color, 0.5f + 0.5f * (1 - dy) / 2), 0xFFFFFF, spec);
        }
    return p;
}

Picture PlasmaPicture(int w, int h, float t, float shift) {
    Picture p(w, h);
    // The factor 2.5 stretches 256 by 192 pixels over the 640 by 480 plane that Plasma is centred
    // on; smaller pictures show just its upper left part.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.At(x, y) = Palette(Plasma(x * 2.5f, y * 2.5f, t), shift);
    return p;
}

Picture Mandelbrot(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both axes are scaled by the width, so the set is not distorted. The view is 2.8
            // units wide, centred on -0.65.
            double cr = -0.65 + (x - w / 2.0) * 2.8 / w, ci = (y - h / 2.0) * 2.8 / w;
            double zr = 0, zi = 0;
            int n = 0;
            while (n < 200 && zr * zr + zi * zi < 4) {
                double t = zr * zr - zi * zi + cr;
                zi = 2 * zr * zi + ci;
                zr = t;
                ++n;
            }
            // 200 steps without escape count as inside and are black. For the rest the square root
            // widens the colour bands of high counts, and the sine keeps the value within
            // Palette's range.
            p.At(x, y) = n == 200 ? 0x000000 : Palette(std::sin(std::sqrt(float(n)) * 1.3f), 0.8f);
        }
    return p;
}

Picture Tunnel(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = x - w / 2.0f, dy = y - h / 2.0f;
            // The added half keeps the centre pixel from dividing by zero.
            float r = std::sqrt(dx * dx + dy * dy) + 0.5f;
            // Depth grows as 1 / r, which gives the perspective. The angle is scaled to -16 to 16,
            // 32 sectors in all; an even number, so the check pattern closes where the angle
            // wraps.
            float u = 4096.0f / r, v = std::atan2(dy, dx) * 16 / kPi;
            // floor, because a plain cast would turn -0.5 and 0.5 both into 0 and make one sector
            // twice as wide.
            bool check = (int(std::floor(u / 8)) + int(std::floor(v))) & 1;
            float shade = std::min(1.0f, r / (w / 2.0f));
            p.At(x, y) = Mix(0x000000, check ? 0x40A0FF : 0xFFC040, shade);
        }
    return p;
}

Picture Rings(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d1 = std::hypot(x - w * 0.3f, y - h * 0.4f), d2 = std::hypot(x - w * 0.7f, y - h * 0.6f);
            float v = std::sin(d1 * 0.35f) + std::sin(d2 * 0.35f);
            p.At(x, y) = Mix(0x101040, 0x60FFC0, (v + 2) / 4);
        }
    return p;
}

Picture Fire(int w, int h) {
    // The classic: heat rises from a random bottom row and cools as it spreads upward.
    std::vector<float> heat(size_t(w) * h, 0);
    Rng rng(77);
    // Heat climbs at most two rows a pass, so it takes many passes to fill 120 rows; the picture
    // shows the last one.
    for (int frame = 0; frame < 300; ++frame) {
        for (int x = 0; x < w; ++x) heat[size_t(h - 1) * w + x] = rng.Unit() < 0.5f ? 1.0f : 0.2f;
        // Goes from the top down, so each row reads rows below it that this pass has not yet
        // averaged; bottom-up would carry new heat through the whole picture at once.
        for (int y = 0; y < h - 1; ++y)
            for (int x = 0; x < w; ++x) {
                // Adding w before the modulo wraps column -1 to the right edge.
                float s = heat[size_t(y + 1) * w + x] + heat[size_t(y + 1) * w + (x + w - 1) % w] +
                          heat[size_t(y + 1) * w + (x + 1) % w] +
                          heat[size_t(std::min(y + 2, h - 1)) * w + x];
                heat[size_t(y) * w + x] = std::max(0.0f, s / 4.0f - 0.012f);
            }
    }
    Picture p(w, h);
    for (int i = 0; i < w * h; ++i) {
        float t = heat[size_t(i)];
        // Red fills up first, then green, then blue, and Rgb clamps the rest: heat 0.5 gives (255,
        // 127, 0), an orange.
        p.pixels[size_t(i)] = Rgb(int(t * 3 * 255), int((t * 3 - 1) * 255), int((t * 3 - 2) * 255));
    }
    return p;
}

Picture TransparentLogo() {
    Picture p(180, 64, kMagenta);
    for (int y = 8; y < 56; ++y)
        for (int x = 4; x < 176; ++x) {
            // The fourth powers below turn the ellipse into a rounded box of half width 86 and
            // half height 24.
            float dx = (x - 90) / 86.0f, dy = (y - 32) / 24.0f;
            if (dx * dx * dx * dx + dy * dy * dy * dy <= 1)
                p.At(x, y) = Mix(0x203060, 0x5070C0, float(y - 8) / 48);
        }
    DrawTextCentered(p, 90, 46, "VORK", 34, 0xFFFFFF, true);
    // No anti-aliasing against magenta: a blended edge would show a pink fringe.
    for (auto& px : p.pixels)
        if (px != kMagenta && ((px >> 16) & 255) > 200 && (px & 255) > 200 && ((px >> 8) & 255) < 120)
            px = kMagenta;
    return p;
}

Picture Button(const std::string& text) {
    Picture p(150, 30);
    VerticalGradient(p, 0x5070C8, 0x203068);
    FillRect(p, 0, 0, 150, 1, 0xA0B8FF);
    FillRect(p, 0, 29, 150, 30, 0x101830);
    ShadowedCentered(p, 75, 20, text, 12, 0xFFFFFF, true);
    return p;
}

Picture DiskIcon() {
    Picture p(24, 24, kMagenta);
    FillRect(p, 2, 2, 22, 22, 0x30343C);
    FillRect(p, 6, 2, 18, 9, 0xB8BCC4);
    FillRect(p, 14, 3, 16, 8, 0x30343C);
    FillRect(p, 5, 13, 19, 22, 0xE8E8F0);
    // Last, so that it cuts the corner out of the body drawn before.
    FillRect(p, 2, 2, 4, 4, kMagenta);
    return p;
}

Picture Checker(int size, uint32_t a, uint32_t b, int cells) {
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool odd = ((x * cells / size) + (y * cells / size)) & 1;
            // The centre is brightest and all edges fade to about 0.75, so repeated tiles meet at
            // equal brightness.
            float shade = 0.75f + 0.25f * std::sin(x * kPi / size) * std::sin(y * kPi / size);
            p.At(x, y) = Mix(0x000000, odd ? a : b, shade);
        }
    return p;
}

Picture Marble(int size) {
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // One turn across the picture on both axes, and only whole multiples of t and s below,
            // so opposite edges match when the texture repeats.
            float t = float(x) / size * 2 * kPi, s = float(y) / size * 2 * kPi;
            float turb = std::sin(t * 3 + std::sin(s * 2) * 1.5f) * 0.5f + std::sin(s * 5 + t) * 0.25f;
            float v = 0.5f + 0.5f * std::sin(t * 2 + turb * 3);
            p.At(x, y) = Mix(0x202840, 0xD8E0F0, v);
        }
    return p;
}

// A soft round light for the additive sprites: black adds nothing.
Picture Glow(int size) {
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float v = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
            // Blue fades with the cube, so the light turns warmer outwards: at v = 0.5 it is (63,
            // 50, 15).
            p.At(x, y) = Rgb(int(255 * v * v), int(200 * v * v), int(120 * v * v * v));
        }
    return p;
}

Picture Chrome(int size) {
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float v = float(y) / size;
            // Each gradient is stretched over its own half; the other one is computed too but not
            // used.
            uint32_t sky = Mix(0x2040A0, 0xE0F0FF, v * 2), ground = Mix(0x403020, 0x100800, (v - 0.5f) * 2);
            p.At(x, y) = v < 0.5f ? sky : ground;
            // At size 128 this covers rows 63 to 65.
            if (std::fabs(v - 0.5f) < 0.01f) p.At(x, y) = 0xFFFFFF;
        }
    return p;
}
}  // namespace

void MakePictures(const OutputDirs& d) {
    Save(d, "_full.jpg", Background());
    Save(d, "_help1.jpg", MenuStrip());
    Save(d, "_help2.jpg", ViewerStrip());
    Save(d, "_topbar.jpg", TopBar());
    Save(d, "_help_ov.jpg", HelpOverlay());
    Save(d, "title.jpg", Title());
    Save(d, "splash.jpg", Splash());
    Save(d, "_clkfont.bmp", ClockFont());
    Save(d, "bubbletier1.bmp", BubbleCreature(0x40C0FF, false));
    Save(d, "bubbletier2.bmp", BubbleCreature(0xFF9040, true));
    Save(d, "bobble1.bmp", Bobble(0x60FF80));
    Save(d, "bobble2.bmp", Bobble(0xFF60C0));

    Save(d, "gal_plasma.jpg", PlasmaPicture(256, 192, 1.0f, 0.0f));
    Save(d, "gal_mandel.jpg", Mandelbrot(256, 192));
    Save(d, "gal_tunnel.jpg", Tunnel(256, 192));
    Save(d, "gal_rings.bmp", Rings(200, 150));
    Save(d, "gal_fire.jpg", Fire(256, 120));
    Save(d, "gal_thumb1.jpg", PlasmaPicture(96, 72, 3.0f, 2.0f));
    Save(d, "gal_thumb2.bmp", Rings(96, 72));
    Save(d, "vorklogo.bmp", TransparentLogo());
    Save(d, "btn_jpeg.bmp", Button("libjpeg-turbo"));
    Save(d, "btn_sdl.bmp", Button("made with SDL2"));
    Save(d, "disk.bmp", DiskIcon());

    Save(d, "tex_checker.jpg", Checker(128, 0xE0E0F0, 0x3050A0, 8));
    Save(d, "tex_marble.jpg", Marble(128));
    Save(d, "env_chrome.jpg", Chrome(128));
    Save(d, "glow.jpg", Glow(64));
}
