// Console and bitmap fonts as vorktool dosfont reads them: PSF 1 and 2 (the Linux console's
// fonts, gzipped or not) and BDF, each glyph a bitmap with the characters it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ConsoleFont {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> glyphs;  // width x height, 1 for ink, top row first
    // The characters of each glyph (Unicode); all empty when the font names none, and its
    // glyphs are then in code page 437 order, as PC fonts are.
    std::vector<std::vector<uint32_t>> characters;
    bool byCodePage437 = false;  // glyph n is byte n of code page 437
    std::string format;          // "PSF 1", "PSF 2", "BDF"
};

// The font file's bytes, gzipped or not. false and *error when it is none of the three.
bool ReadConsoleFont(const std::vector<unsigned char>& bytes, ConsoleFont* font, std::string* error);

// The font in the 6 x 14 cells of dos.fnt, glyph by code page 437 byte: 8 bytes of header,
// then 14 rows of each of the 256 glyphs, bits 7 to 2 from left to right. missing gets the
// characters the font lacks; notes says how the glyphs were fitted.
std::vector<unsigned char> MakeDosFont(const ConsoleFont& font, std::vector<uint32_t>* missing,
                                       std::vector<std::string>* notes);
