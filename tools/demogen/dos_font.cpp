// "dos.fnt", the 6 x 14 font of the text-screen pages.
// Origin: the public-domain X11 "misc-fixed" 6x13 face (Debian package xfonts-base), read
// through FreeType, its glyphs picked in code page 437 order and padded to 14 rows. Box and
// block characters repeat their last row so that frames stay closed from row to row.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "data/code_pages.h"
#include "demogen.h"

namespace {
const char* const kFontFiles[] = {"/usr/share/fonts/X11/misc/6x13.pcf.gz",
                                  "/usr/share/fonts/X11/misc/6x13.pcf", nullptr};
}  // namespace

void MakeDosFont(const OutputDirs& dirs) {
    FT_Library ft;
    if (FT_Init_FreeType(&ft) != 0) Fail("FreeType does not start");
    FT_Face face = nullptr;
    for (const char* const* f = kFontFiles; *f && !face; ++f) {
        if (FT_New_Face(ft, *f, 0, &face) != 0) face = nullptr;
    }
    if (!face) Fail("the 6x13 misc-fixed font of xfonts-base is missing (scripts/install-deps installs it)");
    if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    int ascent = int(face->size->metrics.ascender >> 6);
    if (ascent <= 0 || ascent > 13) ascent = 11;

    Bytes out = {'V', 'O', 'R', 'K', 'F', 'N', 'T', '1'};
    for (int code = 0; code < 256; ++code) {
        uint8_t rows[14] = {};
        uint32_t uc = CodePointOfScreenByte(uint8_t(code));
        if (code != 0 && FT_Load_Char(face, uc, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            FT_GlyphSlot g = face->glyph;
            for (unsigned r = 0; r < g->bitmap.rows; ++r) {
                int y = ascent - g->bitmap_top + int(r);
                if (y < 0 || y >= 13) continue;
                for (unsigned c = 0; c < g->bitmap.width; ++c) {
                    int x = g->bitmap_left + int(c);
                    if (x < 0 || x >= 6) continue;
                    const uint8_t* line = g->bitmap.buffer + r * unsigned(g->bitmap.pitch);
                    bool ink = g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                   ? (line[c >> 3] >> (7 - (c & 7))) & 1
                                   : line[c] >= 128;
                    if (ink) rows[y] |= uint8_t(0x80 >> x);
                }
            }
            if (uc >= 0x2500 && uc <= 0x259F) rows[13] = rows[12];
        }
        out.insert(out.end(), rows, rows + 14);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    if (!WriteFile(dirs.files + "/dos.fnt", out)) Fail("cannot write dos.fnt");
}
