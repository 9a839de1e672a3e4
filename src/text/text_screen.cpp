/*
 * Unpacks a one-bit font into a byte per pixel, splits screen dumps into cells and paints the
 * current screen into a pixel buffer. The font is shared by all documents: LoadTextScreens loads
 * it when first needed, and DrawTextScreen paints nothing until it is there. Freeing a document
 * leaves the font loaded.
 */
#include "text/text_screen.h"

#include <cstdio>
#include <cstring>

#include "data/vfile.h"

namespace {

constexpr int kGlyphPixels = DOS_GLYPH_WIDTH * DOS_GLYPH_HEIGHT;  // 84
constexpr int kFontHeaderBytes = 8;
constexpr int kTextTop = 50;

uint8_t g_glyphInk[256 * kGlyphPixels];
bool g_fontLoaded = false;

}  // namespace

// Bits 0, 1 and 2 switch on blue, green and red, and bit 3 raises their level: 4 gives 0x7F0000,
// 12 gives 0xFE0000.
uint32_t TextAttributeColor(int value) {
    uint32_t level = (value & 8) ? 0xFE : 0x7F;
    uint32_t color = 0;
    if (value & 1) color |= level;
    if (value & 2) color |= level << 8;
    if (value & 4) color |= level << 16;
    return color;
}

void ResetTextScreenState() {
    std::memset(g_glyphInk, 0, sizeof g_glyphInk);
    g_fontLoaded = false;
}

int LoadDosFont() {
    if (g_fontLoaded) return 1;
    std::vector<unsigned char> bytes;
    char path[64];
    std::snprintf(path, sizeof path, "%s%s", "DATA\\", "dos.fnt");
    if (!VLoadFile(path, &bytes) && !VLoadFile("dos.fnt", &bytes)) return 0;
    // The header is skipped unread; 256 glyphs of 14 one-byte rows follow, so the file needs at
    // least 8 + 3584 = 3592 bytes.
    if (bytes.size() < static_cast<size_t>(kFontHeaderBytes + 256 * DOS_GLYPH_HEIGHT)) return 0;
    const unsigned char* rows = bytes.data() + kFontHeaderBytes;
    for (int glyph = 0; glyph < 256; glyph++) {
        for (int r = 0; r < DOS_GLYPH_HEIGHT; r++) {
            unsigned char bits = rows[glyph * DOS_GLYPH_HEIGHT + r];
            for (int c = 0; c < DOS_GLYPH_WIDTH; c++) {
                // The leftmost pixel is the top bit and the lowest two bits are unused: 0xA0 gives
                // 1 0 1 0 0 0.
                g_glyphInk[glyph * kGlyphPixels + r * DOS_GLYPH_WIDTH + c] = (bits >> (7 - c)) & 1;
            }
        }
    }
    // Set only after all glyphs are unpacked, so a failed load is tried again on the next call.
    g_fontLoaded = true;
    return 1;
}

int LoadTextScreens(const char* fileName, TextScreen* screen) {
    if (!LoadDosFont()) return 0;
    std::vector<unsigned char> bytes;
    if (!VLoadFile(fileName, &bytes)) return 0;
    // Whole rows are enough here, and an incomplete last screen is dropped by the division below:
    // 4080 bytes give one screen, 80 give none.
    if (bytes.size() % TEXT_SCREEN_COLUMNS != 0) return 0;
    // A file without one whole screen has no page to show.
    int count = static_cast<int>(bytes.size() / TEXT_SCREEN_BYTES);
    if (count == 0) return 0;

    // Every check comes before this line, so a failed load leaves the caller's screens as they
    // were.
    FreeTextScreens(screen);
    std::snprintf(screen->name, sizeof screen->name, "%s", fileName);
    screen->columns = TEXT_SCREEN_COLUMNS;
    screen->rows = TEXT_SCREEN_ROWS;
    screen->currentScreen = 0;
    screen->screenCount = count;
    size_t cellCount = static_cast<size_t>(count) * TEXT_SCREEN_COLUMNS * TEXT_SCREEN_ROWS;
    screen->cells.resize(cellCount);
    for (size_t i = 0; i < cellCount; i++) {
        TextCell& cell = screen->cells[i];
        // A cell is two bytes, character then attribute: attribute 0x1F gives foreground 15 on
        // background 1.
        cell.character = bytes[2 * i];
        cell.foreground = bytes[2 * i + 1] & 15;
        cell.background = bytes[2 * i + 1] >> 4;
    }
    return 1;
}

int DrawTextScreen(uint32_t* target, int width, int height, const TextScreen* screen) {
    // For a width of 640 this is (640 - 480) / 2 = 80. It is returned even when nothing is drawn,
    // and is negative for targets narrower than 480.
    int left = (width - TEXT_SCREEN_COLUMNS * DOS_GLYPH_WIDTH) / 2;
    if (!g_fontLoaded || screen->currentScreen < 0 || screen->currentScreen >= screen->screenCount)
        return left;
    const TextCell* cells = screen->cells.data() + static_cast<size_t>(screen->currentScreen) *
                                                       TEXT_SCREEN_COLUMNS * TEXT_SCREEN_ROWS;
    for (int r = 0; r < TEXT_SCREEN_ROWS; r++) {
        for (int c = 0; c < TEXT_SCREEN_COLUMNS; c++) {
            const TextCell& cell = cells[r * TEXT_SCREEN_COLUMNS + c];
            uint32_t ink = TextAttributeColor(cell.foreground);
            uint32_t paper = TextAttributeColor(cell.background);
            const uint8_t* glyph = g_glyphInk + cell.character * kGlyphPixels;
            int x0 = left + c * DOS_GLYPH_WIDTH;
            int y0 = kTextTop + r * DOS_GLYPH_HEIGHT;
            for (int gy = 0; gy < DOS_GLYPH_HEIGHT; gy++) {
                int y = y0 + gy;
                // Smaller targets are clipped rather than overrun.
                if (y < 0 || y >= height) continue;
                for (int gx = 0; gx < DOS_GLYPH_WIDTH; gx++) {
                    int x = x0 + gx;
                    if (x < 0 || x >= width) continue;
                    uint32_t color = glyph[gy * DOS_GLYPH_WIDTH + gx] ? ink : paper;
                    if (color != 0) target[y * width + x] = color;
                }
            }
        }
    }
    return left;
}

void FreeTextScreens(TextScreen* screen) {
    screen->cells.clear();
    screen->cells.shrink_to_fit();
    screen->screenCount = 0;
    screen->currentScreen = 0;
}
