// Text-screen pages drawn with the "dos.fnt" bitmap font. The font loads once per process,
// so only the first input may be a font: the first byte, when odd, makes the rest of a
// process's first input the font (drawing a fixed page); otherwise the rest is the pages.
#include <cstdint>
#include <string>
#include <vector>

#include "input_file.h"
#include "text/text_screen.h"

namespace {

std::string ValidFont() {
    std::string font(8, 'H');
    for (int glyph = 0; glyph < 256; ++glyph)
        for (int row = 0; row < DOS_GLYPH_HEIGHT; ++row) font.push_back(char((glyph * 7 + row) & 0xFC));
    return font;
}

std::string FixedPage() {
    std::string page;
    for (int i = 0; i < TEXT_SCREEN_BYTES / 2; ++i) {
        page.push_back(char(i & 0xFF));
        page.push_back(char((i * 13) & 0xFF));
    }
    return page;
}

void Write(const char* name, const std::string& bytes) {
    fuzzio::WriteInput(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzio::InScratch scratch;
    static std::vector<uint32_t> pixels(640 * 480);
    static bool first = true;
    bool fontInput = (data[0] & 1) && first;
    first = false;
    if (fontInput) {
        fuzzio::WriteInput("dos.fnt", data + 1, size - 1);
        Write("page.txt", FixedPage());
    } else {
        Write("dos.fnt", ValidFont());
        fuzzio::WriteInput("page.txt", data + 1, size - 1);
    }
    TextScreen screen;
    if (LoadTextScreens("page.txt", &screen)) {
        for (int s = 0; s < screen.screenCount && s < 4; ++s) {
            screen.currentScreen = s;
            DrawTextScreen(pixels.data(), 640, 480, &screen);
        }
        // A block smaller than a page: the drawing must stay inside it.
        std::vector<uint32_t> small(100 * 60);
        DrawTextScreen(small.data(), 100, 60, &screen);
    }
    FreeTextScreens(&screen);
    return 0;
}
