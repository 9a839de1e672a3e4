// vorktool dosfont's reader of console fonts (PSF 1 and 2, gzipped or not, BDF) and the
// fitting of the glyphs into dos.fnt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    ConsoleFont font;
    std::string error;
    if (!ReadConsoleFont(bytes, &font, &error)) return 0;
    std::vector<uint32_t> missing;
    std::vector<std::string> notes;
    std::vector<unsigned char> fnt = MakeDosFont(font, &missing, &notes);
    if (fnt.size() != 8 + 256 * 14) __builtin_trap();
    return 0;
}
