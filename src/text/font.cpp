/*
 * Loads fonts through FreeType, renders single characters into a fixed cache and draws or measures
 * strings with them. All calls share one global engine that holds the current style, the target
 * pixels, the open faces and the cached glyphs. InitTextEngine comes first; then a style is
 * chosen, and Write and TextWidth look up each byte in the cache, rendering it on a miss. Colour
 * is applied only when a glyph is drawn, so one cached glyph serves every colour. Errors are
 * counted and go to a sink or, without one, to the closing error box.
 */
#include "text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_IDS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/fatal_error.h"
#include "data/code_pages.h"
#include "data/file_names.h"
#include "data/vfile.h"
#include "display/pixels.h"
#include "platform/files.h"
#include "platform/font_lookup.h"
#include "platform/system.h"

namespace {

// Indexed by the coverage level 0 to 4 that RenderGlyph works out for each pixel.
const unsigned char kGrayLevels[5] = {0x00, 0x40, 0x80, 0xC0, 0xFF};
// Beyond this many pixels per em the raster would not fit any sane amount of memory.
const int kMaxPixelsPerEm = 4096;

struct FontEntry {
    char name[256] = {};
    FT_Face face = nullptr;
    int charmapCount = 0;
    int sizeSet = -1;                   // setting the same size again would rerun the font's hinting set-up
    int noUnicodeTold = 0;              // a font without a Unicode table is reported once
    std::vector<unsigned char> memory;  // face bytes when it came out of the data file
};

// One cached glyph, identified by font, size and character together. The font here is an index
// into the registry of file names, not into the table of open faces. Coverage holds the grey value
// repeated in three colour bytes, top row first, and the offsets lead from the pen position to the
// top left pixel.
struct GlyphSlot {
    int inUse = 0;
    int font = 0;
    int size = 0;
    int character = 0;
    int advance = 0;
    std::vector<uint32_t> coverage;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
};

// Two font numbers live side by side: currentFont indexes fonts, the open faces, while currentKey
// indexes registry, the names that cached glyphs are filed under; -1 means none in both. For each
// byte value, charIndex lists the slots that hold it in some font and size, with -1 for an unused
// entry.
struct TextEngine {
    FT_Library library = nullptr;
    FontEntry fonts[kMaxFonts];
    int fontCount = 0;
    char registry[kMaxFontNames][256] = {};
    int registryCount = 0;
    GlyphSlot slots[kGlyphSlots];
    int charIndex[256][kGlyphIndexEntries];
    GlyphCacheStats stats;

    TextStyle style;
    uint32_t* target = nullptr;
    int targetWidth = 640;
    int targetHeight = 480;
    int currentFont = -1;
    // The family and style that currentFont and currentKey were made for, so that
    // selecting the same font again costs one comparison.
    char selectedName[256] = {};
    int selectedBold = -1;
    int selectedItalic = -1;
    int currentKey = -1;
};

TextEngine g_text;
TextErrorSink g_sink = nullptr;

// The reader's own notice: a font's first missing character, once per font file, so that
// boxes on the page are explained without a line for every glyph.
std::vector<std::string> g_toldMissing;  // font files whose missing glyph was told
void PrintMissingGlyph(const char* fontFile, int character) {
    for (const std::string& name : g_toldMissing) {
        if (name == fontFile) return;
    }
    if (g_toldMissing.size() >= kMaxFontNames) return;
    g_toldMissing.emplace_back(fontFile);
    std::fprintf(stderr, "vork: font '%s' has no glyph for U+%04X (byte 0x%02X); it shows as a box\n",
                 Utf8OfMixedText(fontFile).c_str(),
                 static_cast<unsigned>(CodePointOfByte(static_cast<unsigned char>(character))), character);
}

MissingGlyphSink g_missingSink = PrintMissingGlyph;
int g_errorCount = 0;

// Cuts src to fit and always ends it with a zero; null becomes an empty string. memmove allows src
// to overlap dst, and dstSize must be at least 1.
void CopyCut(char* dst, size_t dstSize, const char* src) {
    if (!src) src = "";
    size_t n = strnlen(src, dstSize - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
}

// The test on currentKey comes first because a failed SelectFont leaves the previous selected name
// in place and marks it void only through the key.
bool IsSelected(const char* family, int bold, int italic) {
    return g_text.currentKey >= 0 && g_text.selectedBold == bold && g_text.selectedItalic == italic &&
           std::strcmp(g_text.selectedName, family) == 0;
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Each caller passes a fixed format and hands the message over as an argument, so a percent sign
// in a font name is printed as it is. The sink gets both the framed text and the bare message.
void Report(const char* format, const char* message) {
    char box[1024];
    std::snprintf(box, sizeof box, format, message ? message : "");
    g_errorCount++;
    if (g_sink) {
        g_sink(box, message ? message : "");
    } else {
        ShowErrorAndClose(box);
    }
}

bool NameTooLong(const char* name) {
    return std::strlen(WindowsDirectory()) + std::strlen("DATA\\") + std::strlen(name) + 20 > 1024;
}

bool FileOpensThroughVOpen(const char* name) {
    VFile* f = VOpen(name, "rb");
    if (!f) return false;
    VClose(f);
    return true;
}

// The bytes change hands only on success. After a failure memory is untouched, and the caller can
// try its next source with the same buffer.
bool FaceFromBytes(std::vector<unsigned char>& bytes, std::vector<unsigned char>& memory, FT_Face* face) {
    if (bytes.empty()) return false;
    if (FT_New_Memory_Face(g_text.library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, face))
        return false;
    memory = std::move(bytes);  // the buffer moves with it, so the face keeps its bytes
    return true;
}

// FreeType itself would open the path in the ANSI code page on Windows; the platform reads it.
bool OpenDiskFace(const char* path, std::vector<unsigned char>& memory, FT_Face* face, std::string* source) {
    std::vector<unsigned char> bytes;
    if (!LoadWholeFile(path, &bytes) || !FaceFromBytes(bytes, memory, face)) return false;
    *source = path;
    return true;
}

// source receives the disk path or data file entry that the face came from.
FT_Face OpenFace(const char* name, std::vector<unsigned char>& memory, std::string* source) {
    // The order decides which of several fonts with the same name wins: a disk file under DATA, a
    // disk file under the bare name, a system font, and last the data file with the same two
    // names. A file that exists but does not parse as a font does not end the search.
    std::string dataName = std::string("DATA\\") + name;
    char path[2048];
    FT_Face face = nullptr;
    if (FindFontFile(dataName.c_str(), path, sizeof path) && OpenDiskFace(path, memory, &face, source))
        return face;
    if (FindFontFile(name, path, sizeof path) && OpenDiskFace(path, memory, &face, source)) return face;
    if (FindSystemFontFile(name, path, sizeof path) && OpenDiskFace(path, memory, &face, source)) return face;
    // The start-up check accepts fonts packed into the data file as well, so load them
    // from there too rather than fail later on a font the check passed.
    for (const std::string& candidate : {dataName, std::string(name)}) {
        std::vector<unsigned char> bytes;
        if (VLoadFile(candidate.c_str(), &bytes) && FaceFromBytes(bytes, memory, &face)) {
            *source = candidate;
            return face;
        }
    }
    return nullptr;
}

// Unicode maps of either platform: Unicode's own (platform 0, any encoding but the
// variation sequences of 5) and Windows' BMP (3/1) and full-repertoire (3/10) maps.
bool IsUnicodeMap(const FT_CharMap map) {
    if (map->platform_id == TT_PLATFORM_APPLE_UNICODE)
        return map->encoding_id != TT_APPLE_ID_VARIANT_SELECTOR;
    return map->platform_id == TT_PLATFORM_MICROSOFT &&
           (map->encoding_id == TT_MS_ID_UNICODE_CS || map->encoding_id == TT_MS_ID_UCS_4);
}

// Bitmap-only faces (fixed pixel sizes, no outlines) cannot be drawn at any point size.
std::string NoOutlinesMessage(const char* fileName, FT_Face face, const std::string& source) {
    std::string family = face->family_name ? face->family_name : "";
    return "font '" + std::string(fileName) + "' (" + (family.empty() ? "" : "'" + family + "' from ") + "'" +
           source +
           "') has no outlines, only bitmaps of fixed sizes: the reader needs a scalable TrueType "
           "or OpenType face";
}

// Names are compared without regard to case, so "ARIAL.TTF" and "arial.ttf" share one key and
// therefore their cached glyphs. Entries are only ever appended until DoneTextEngine, so a key
// held in a slot keeps its meaning.
int RegistryIndex(const char* fileName) {
    for (int i = 0; i < g_text.registryCount; i++) {
        if (NameEqualNoCase(g_text.registry[i], fileName)) return i;
    }
    if (g_text.registryCount >= kMaxFontNames) {
        TtfError("too many fonts!");
        return 0;
    }
    CopyCut(g_text.registry[g_text.registryCount], sizeof g_text.registry[0], fileName);
    return g_text.registryCount++;
}

void FreeSlot(int s) {
    GlyphSlot& slot = g_text.slots[s];
    // The index entries that point here go first, otherwise a lookup could reach the slot after
    // another character has moved in. The character field means something only while the slot is
    // in use.
    if (slot.inUse) {
        int* entries = g_text.charIndex[slot.character & 0xFF];
        for (int e = 0; e < kGlyphIndexEntries; e++) {
            if (entries[e] == s) entries[e] = -1;
        }
    }
    slot.inUse = 0;
    slot.coverage.clear();
    slot.coverage.shrink_to_fit();
    slot.width = slot.height = 0;
}

// Takes the first unused slot; when all are taken, a random one is emptied and counted as evicted.
// Anything that holds a slot number must therefore finish with it before the next glyph is
// rendered.
int ChooseSlot() {
    for (int s = 0; s < kGlyphSlots; s++) {
        if (!g_text.slots[s].inUse) return s;
    }
    int s = std::rand() % kGlyphSlots;
    FreeSlot(s);
    g_text.stats.evicted++;
    return s;
}

// Rasterises one character of the current font into a slot; -1 after a report.
int RenderGlyph(int fontIndex, int character) {
    if (g_text.currentFont < 0) return -1;
    FontEntry& font = g_text.fonts[g_text.currentFont];
    FT_Face face = font.face;
    int size = g_text.style.size;

    // The slot is claimed and entered in the index before any rendering, so each failure below has
    // to give it back through FreeSlot, which also clears the index entry.
    int s = ChooseSlot();
    GlyphSlot& slot = g_text.slots[s];
    slot.inUse = 1;
    slot.font = fontIndex;
    slot.size = size;
    slot.character = character;
    int* entries = g_text.charIndex[character];
    int e = 0;
    while (e < kGlyphIndexEntries && entries[e] != -1) e++;
    // With all entries for this byte taken, a random one gives way. Its slot is freed too, since
    // without an entry no lookup could find it again. It cannot be slot s itself, because that one
    // had no entries left when it was chosen.
    if (e == kGlyphIndexEntries) {
        e = std::rand() % kGlyphIndexEntries;
        int old = entries[e];
        entries[e] = -1;
        FreeSlot(old);
    }
    entries[e] = s;

    auto fail = [&](const char* message) {
        FreeSlot(s);
        TtfError(message);
        return -1;
    };

    if (font.sizeSet != size) {
        // Marked as unset before the call, so that a failure is not mistaken for a finished size
        // change the next time.
        font.sizeSet = -1;
        // Sizes are points in 26.6 fixed point at 96 dots per inch: size 12 is passed as 768 and
        // gives 12 * 96 / 72 = 16 pixels per em.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 96, 96))
            return fail("Could not reset instance");
        font.sizeSet = size;
    }
    int xPpem = face->size->metrics.x_ppem;
    int yPpem = face->size->metrics.y_ppem;

    FT_CharMap unicode = nullptr;
    for (int m = 0; m < face->num_charmaps && !unicode; m++) {
        if (IsUnicodeMap(face->charmaps[m])) unicode = face->charmaps[m];
    }
    if (!unicode || FT_Set_Charmap(face, unicode)) {
        // Every glyph of every text would say it again.
        if (font.noUnicodeTold) {
            FreeSlot(s);
            return -1;
        }
        font.noUnicodeTold = 1;
        return fail(("Font doesn't contain unicode table (font '" + std::string(font.name) + "')").c_str());
    }
    FT_UInt glyphIndex = FT_Get_Char_Index(face, CodePointOfByte(static_cast<unsigned char>(character)));
    // Control bytes are never letters of a text; anything else without a glyph is news.
    if (glyphIndex == 0 && character >= 0x20 && g_missingSink)
        g_missingSink(g_text.registry[fontIndex], character);

    // Embedded bitmaps are refused because the code below works on the outline; a glyph in any
    // other format is reported as a failure.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return fail("can't load truetype char!");
    FT_Outline* outline = &face->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    // Outline units are 1/64 pixel. The box grows outwards to whole pixels, for negative values
    // too: a minimum of -10 becomes -64 and a maximum of 70 becomes 128.
    long xMin = box.xMin & -64, yMin = box.yMin & -64;
    long xMax = (box.xMax + 63) & -64, yMax = (box.yMax + 63) & -64;

    // The raster is the em square plus a margin of 32 pixels each way, with the pitch rounded up
    // to a multiple of 4: at 17 pixels per em there are 49 columns and a pitch of 52.
    int rows = yPpem + 32, columns = xPpem + 32, pitch = (xPpem + 35) & ~3;
    std::vector<unsigned char> raster;
    bool allocated = xPpem <= kMaxPixelsPerEm && yPpem <= kMaxPixelsPerEm;
    if (allocated) {
        try {
            raster.assign(static_cast<size_t>(rows) * pitch, 0);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
    }
    if (!allocated) {
        std::printf("cant alloc bitmap! size=%i\a\n", rows * pitch);
    } else {
        FT_Bitmap bitmap;
        std::memset(&bitmap, 0, sizeof bitmap);
        bitmap.rows = static_cast<unsigned>(rows);
        bitmap.width = static_cast<unsigned>(columns);
        bitmap.pitch = -pitch;  // bottom row first
        bitmap.buffer = raster.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        // Moves the lower left corner of the box to the raster's origin, so that parts left of the
        // pen or below the baseline are kept. The offsets stored further down undo the shift when
        // drawing.
        FT_Outline_Translate(outline, -xMin, -yMin);
        FT_Outline_Get_Bitmap(g_text.library, outline, &bitmap);

        // One more than the span in pixels: a box from -64 to 128 covers 3 pixels and gets a width
        // of 4.
        long width = xMax / 64 - xMin / 64 + 1, height = yMax / 64 - yMin / 64 + 1;
        if (width > 0 && height > 0 && width <= 4 * kMaxPixelsPerEm && height <= 4 * kMaxPixelsPerEm) {
            slot.width = static_cast<int>(width);
            slot.height = static_cast<int>(height);
            slot.coverage.assign(static_cast<size_t>(width * height), 0);
            for (int row = 0; row < slot.height; row++) {
                // The raster starts with its bottom row and the slot with its top row, so rows are
                // copied in reverse. Rows and columns beyond the raster keep the zero they were
                // assigned.
                int rasterRow = slot.height - 1 - row;
                if (rasterRow >= rows) continue;
                const unsigned char* src = raster.data() + static_cast<size_t>(rasterRow) * pitch;
                uint32_t* dst = slot.coverage.data() + static_cast<size_t>(row) * slot.width;
                int n = slot.width < columns ? slot.width : columns;
                for (int col = 0; col < n; col++) {
                    // Rounds 256 greys to five levels: 31 gives 251 / 255 = 0, 32 gives 255 / 255
                    // = 1, and 255 gives 1147 / 255 = 4, so the index stays within kGrayLevels.
                    unsigned level = (src[col] * 4u + 127u) / 255u;
                    // Colour bytes only: the top byte of a frame buffer pixel stays zero.
                    dst[col] = kGrayLevels[level] * 0x010101u;
                }
            }
            slot.xOffset = static_cast<int>(xMin / 64);
            // Font coordinates grow upwards and screen rows downwards, hence the sign: a top edge
            // 11 pixels above the baseline gives -11.
            slot.yOffset = static_cast<int>(-(yMax / 64));
        }
    }
    // The advance is in 1/64 pixel and is rounded to a whole one: 480 / 64 = 7.5 becomes 8. It is
    // set even when no raster could be made, so the text can still be measured.
    slot.advance = static_cast<int>(face->glyph->advance.x / 64.0 + 0.5);
    g_text.stats.rendered++;
    if (slot.coverage.empty()) {
        TtfError("error in Pd_Render_Single_Glyph!");
        return s;
    }
    return s;
}

// The size is taken from the current style, which is why SetTextSize needs no cache flush: glyphs
// of the old size simply stop matching and wait there for their size to return.
int FindGlyph(int fontIndex, int character) {
    const int* entries = g_text.charIndex[character];
    for (int e = 0; e < kGlyphIndexEntries; e++) {
        int s = entries[e];
        if (s < 0) continue;
        const GlyphSlot& slot = g_text.slots[s];
        if (slot.inUse && slot.font == fontIndex && slot.size == g_text.style.size &&
            slot.character == character)
            return s;
    }
    return RenderGlyph(fontIndex, character);
}

void Renderpdchar(const GlyphSlot& slot, int x, int y) {
    if (slot.coverage.empty()) {
        TtfError("data NULL in Renderpdchar!");
        return;
    }
    uint32_t* target = g_text.target;
    int w = g_text.targetWidth, h = g_text.targetHeight;
    if (!target || w <= 0 || h <= 0) return;
    const TextStyle& st = g_text.style;
    // Full white goes through the additive blit, where the stored coverage already is the colour
    // to add. Every other colour is blended pixel by pixel below.
    if (st.red >= 255 && st.green >= 255 && st.blue >= 255) {
        BlitAdditive(target, w, h, x, y, slot.coverage.data(), slot.width, slot.height);
        return;
    }
    // First and end bound the pixels that will be touched, in 64 bits against overflow. A glyph
    // that would leave the buffer is dropped whole: on 640 by 480, a height of 10 at row 475 draws
    // nothing.
    long long first = static_cast<long long>(y) * w + x;
    long long end = static_cast<long long>(y + slot.height - 1) * w + x + slot.width;
    if (first < 0 || end > static_cast<long long>(w) * h) return;
    unsigned r = static_cast<unsigned>(Clamp255(st.red)), g = static_cast<unsigned>(Clamp255(st.green)),
             b = static_cast<unsigned>(Clamp255(st.blue));
    const uint32_t* src = slot.coverage.data();
    for (int row = 0; row < slot.height; row++) {
        uint32_t* dst = target + first + static_cast<long long>(row) * w;
        for (int col = 0; col < slot.width; col++) {
            unsigned a = *src++ & 0xFF;
            uint32_t p = dst[col];
            unsigned pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
            // Weighs the old pixel against the text colour by coverage. The weights add up to 255
            // while the shift divides by 256, so a red of 200 at full coverage is stored as 199.
            pr = (pr * (255 - a) + r * a) >> 8;
            pg = (pg * (255 - a) + g * a) >> 8;
            pb = (pb * (255 - a) + b * a) >> 8;
            dst[col] = (pr << 16) | (pg << 8) | pb;
        }
    }
}

uint32_t CurrentColour() {
    const TextStyle& st = g_text.style;
    return (static_cast<uint32_t>(Clamp255(st.red)) << 16) |
           (static_cast<uint32_t>(Clamp255(st.green)) << 8) | static_cast<uint32_t>(Clamp255(st.blue));
}

// The registry key of the current style; -1 when no font can serve it.
int PrepareCurrentFont() {
    // No face has been loaded yet, so the style's own font is tried now. The family is copied
    // first because SelectFont writes to the field it comes from.
    if (g_text.currentFont < 0) {
        const TextStyle& st = g_text.style;
        std::string family = st.name;
        SelectFont(family.c_str(), st.bold, st.italic, st.underline);
        if (g_text.currentFont < 0) return -1;
    }
    const TextStyle& st = g_text.style;
    // When the last selection failed, an earlier face may still be current and goes on drawing;
    // the key is then made from the file name of the wanted style.
    if (IsSelected(st.name, st.bold, st.italic)) return g_text.currentKey;
    char fileName[256];
    if (!GetFontFilename(fileName, st.name, st.bold, st.italic)) return -1;
    return RegistryIndex(fileName);
}

}  // namespace

int InitTextEngine() {
    // A second start first closes the running engine, which drops its fonts and glyphs.
    if (g_text.library) DoneTextEngine();
    if (FT_Init_FreeType(&g_text.library)) {
        g_text.library = nullptr;
        TtfError("Error while initializing truetype engine");
        return 0;
    }
    for (auto& entries : g_text.charIndex) {
        // Zero is a valid slot number, so the table has to be filled with -1 before the first
        // lookup.
        for (int& e : entries) e = -1;
    }
    g_text.stats = GlyphCacheStats{};
    return 1;
}

// Glyphs go along with the registry because their keys would otherwise refer to names registered
// later. Each face is closed before its entry is cleared, since it reads from the bytes held
// there, and the library goes last. Style, target and sinks survive.
void DoneTextEngine() {
    for (int s = 0; s < kGlyphSlots; s++) FreeSlot(s);
    for (auto& entries : g_text.charIndex) {
        for (int& e : entries) e = -1;
    }
    for (int i = 0; i < g_text.fontCount; i++) {
        if (g_text.fonts[i].face) FT_Done_Face(g_text.fonts[i].face);
        g_text.fonts[i] = FontEntry{};
    }
    g_text.fontCount = 0;
    g_text.registryCount = 0;
    g_text.currentFont = -1;
    g_text.currentKey = -1;
    if (g_text.library) FT_Done_FreeType(g_text.library);
    g_text.library = nullptr;
}

void ResetTextEngineState() {
    DoneTextEngine();
    // The engine's tables are large: assigned from the heap rather than from the stack.
    g_text = std::move(*std::make_unique<TextEngine>());
    g_sink = nullptr;
    g_missingSink = PrintMissingGlyph;
    g_errorCount = 0;
    g_toldMissing.clear();
}

// Tells only that something of that name can be opened or is a system font; whether it holds a
// usable face shows in LoadFontFile.
int FontFileFound(const char* name) {
    if (!name) return 0;
    if (NameTooLong(name)) {
        AuaException("font name too long!");
        return 0;
    }
    std::string dataName = std::string("DATA\\") + name;
    if (FileOpensThroughVOpen(dataName.c_str()) || FileOpensThroughVOpen(name)) return 1;
    char path[2048];
    return FindSystemFontFile(name, path, sizeof path);
}

void ResetText(uint32_t* pixels, int width, int height) {
    g_text.style = TextStyle{};
    SetTextTarget(pixels, width, height);
}

// Only the pointer is kept, so the pixels must stay valid until another target is set. With null,
// drawing does nothing while measuring still works.
void SetTextTarget(uint32_t* pixels, int width, int height) {
    g_text.target = pixels;
    g_text.targetWidth = width;
    g_text.targetHeight = height;
}

void GetTextTarget(uint32_t** pixels, int* width, int* height) {
    if (pixels) *pixels = g_text.target;
    if (width) *width = g_text.targetWidth;
    if (height) *height = g_text.targetHeight;
}

void SetTextColor(int red, int green, int blue) {
    g_text.style.red = red;
    g_text.style.green = green;
    g_text.style.blue = blue;
}

void SetTextSize(int size) {
    g_text.style.size = size;
}

const TextStyle& CurrentTextStyle() {
    return g_text.style;
}

int SelectFont(const char* family, int bold, int italic, int underline) {
    if (!family) family = "";
    if (IsSelected(family, bold, italic)) {
        // The caller may pass the style's own name field, which then needs no copy.
        if (family != g_text.style.name) CopyCut(g_text.style.name, sizeof g_text.style.name, family);
        g_text.style.bold = bold;
        g_text.style.italic = italic;
        g_text.style.underline = underline;
        return 1;
    }
    // Copied because family may point into the style name that the next line overwrites.
    std::string name = family;
    CopyCut(g_text.style.name, sizeof g_text.style.name, name.c_str());
    g_text.style.bold = bold;
    g_text.style.italic = italic;
    g_text.style.underline = underline;
    char fileName[256] = {};
    int handle = -1;
    // Void until the new font is loaded, so that a failure is not taken for a finished selection.
    // The style keeps the requested values even then, while currentFont stays with the earlier
    // face.
    g_text.currentKey = -1;
    if (GetFontFilename(fileName, name.c_str(), bold, italic) && LoadFontFile(fileName, &handle)) {
        g_text.currentFont = handle;
        CopyCut(g_text.selectedName, sizeof g_text.selectedName, name.c_str());
        g_text.selectedBold = bold;
        g_text.selectedItalic = italic;
        g_text.currentKey = RegistryIndex(fileName);
        return 1;
    }
    char message[1024];
    std::snprintf(message, sizeof message, "can't load font '%s' (bold=%i, italic=%i, file='%s')!",
                  name.c_str(), bold, italic, fileName);
    AuaException(message);
    return 0;
}

// Size and colour take effect even if the font fails to load; the result speaks for the font
// alone.
int ApplyTextStyle(const TextStyle& style) {
    TextStyle copy = style;  // the argument may be the current style itself
    SetTextSize(copy.size);
    SetTextColor(copy.red, copy.green, copy.blue);
    return SelectFont(copy.name, copy.bold, copy.italic, copy.underline);
}

// Appends one letter for the style: "Verdana" gives "Verdana.TTF", bold "VerdanaB.TTF", italic
// "VerdanaI.TTF" and both "VerdanaZ.TTF". The buffer must hold 256 bytes, and it is left empty on
// failure.
int GetFontFilename(char* out, const char* family, int bold, int italic) {
    out[0] = 0;
    const char* letter = bold && italic ? "Z" : bold ? "B" : italic ? "I" : "";
    // The whole file name has to fit the 256-byte name fields.
    if (!family || std::strlen(family) + std::strlen(letter) + 4 >= 256) {
        AuaException("font name too long in GetFontFilename");
        return 0;
    }
    std::string name = std::string(family) + letter + ".TTF";
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 1;
}

// A handle is an index into the table of open faces and stays valid until DoneTextEngine. A name
// that is already open returns its handle without touching the disk.
int LoadFontFile(const char* fileName, int* handle) {
    for (int i = 0; i < g_text.fontCount; i++) {
        if (NameEqualNoCase(g_text.fonts[i].name, fileName)) {
            *handle = i;
            return 1;
        }
    }
    if (g_text.fontCount >= kMaxFonts) {
        AuaException("Too many fonts loaded!");
        return 0;
    }
    if (NameTooLong(fileName)) {
        AuaException("font name too long!");
        return 0;
    }
    if (!g_text.library) return 0;
    // Fills the next entry in place but counts it only at the end, so each failure just clears it.
    // A rejected face is closed before that, while its bytes still exist.
    FontEntry& entry = g_text.fonts[g_text.fontCount];
    std::string source;
    FT_Face face = OpenFace(fileName, entry.memory, &source);
    if (!face) {
        entry = FontEntry{};
        AuaException("Couldn't load font");
        return 0;
    }
    if (!FT_IS_SCALABLE(face)) {
        std::string message = NoOutlinesMessage(fileName, face, source);
        FT_Done_Face(face);
        entry = FontEntry{};
        TtfError(message.c_str());
        return 0;
    }
    entry.face = face;
    entry.charmapCount = face->num_charmaps;
    CopyCut(entry.name, sizeof entry.name, fileName);
    *handle = g_text.fontCount++;
    g_text.stats.fontsLoaded = g_text.fontCount;
    return 1;
}

// The y given is the baseline, and each byte is one character. Drawing stops at the first glyph
// that cannot be provided, leaving what came before on the page.
void Write(const char* text, int x, int y) {
    if (!text) return;
    if (std::strlen(text) > kMaxWriteLength) {
        AuaException("word too long in Write");
        return;
    }
    int fontIndex = PrepareCurrentFont();
    if (fontIndex < 0) return;
    uint32_t colour = CurrentColour();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        int s = FindGlyph(fontIndex, *p);
        if (s < 0) return;
        // Valid only until the next FindGlyph, which may evict this slot.
        const GlyphSlot& slot = g_text.slots[s];
        Renderpdchar(slot, x + slot.xOffset, y + slot.yOffset);
        if (g_text.style.underline && *p != ' ')
            DrawUnderline(g_text.target, g_text.targetWidth, g_text.targetHeight, x, y, slot.advance, colour);
        x += slot.advance;
    }
}

// Adds up the same rounded advances that Write moves by, so both agree on where a text ends.
// Measuring selects the style's font again and fills the cache; a glyph that fails ends the sum
// early.
int TextWidth(const char* text) {
    if (!text) return 0;
    std::string family = g_text.style.name;
    SelectFont(family.c_str(), g_text.style.bold, g_text.style.italic, g_text.style.underline);
    int fontIndex = PrepareCurrentFont();
    if (fontIndex < 0) return 0;
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        int s = FindGlyph(fontIndex, *p);
        if (s < 0) return width;
        width += g_text.slots[s].advance;
    }
    return width;
}

// Draws one row, two pixels below the baseline, clipped to the target: x -3 with length 10 fills
// columns 0 to 6.
void DrawUnderline(uint32_t* target, int width, int height, int x, int y, int length, uint32_t colour) {
    int row = y + 2;
    if (!target || row < 0 || row >= height || length <= 0) return;
    int from = x < 0 ? 0 : x;
    long long to = static_cast<long long>(x) + length;
    if (to > width) to = width;
    for (long long px = from; px < to; px++) target[static_cast<long long>(row) * width + px] = colour;
}

void AuaException(const char* message) {
    Report("*** AUA Exception: '%s'\n", message);
}

void TtfError(const char* message) {
    Report("TTF ERROR: %s", message);
}

void SetMissingGlyphSink(MissingGlyphSink sink) {
    g_missingSink = sink ? sink : PrintMissingGlyph;
}

// Null brings back the default, where each report ends in ShowErrorAndClose.
void SetTextErrorSink(TextErrorSink sink) {
    g_sink = sink;
}

int TextErrorCount() {
    return g_errorCount;
}

GlyphCacheStats GetGlyphCacheStats() {
    GlyphCacheStats stats = g_text.stats;
    // Slots in use are counted afresh from the flags, which are 0 or 1, rather than tracked on
    // every change.
    stats.slotsInUse = 0;
    for (const GlyphSlot& slot : g_text.slots) stats.slotsInUse += slot.inUse;
    stats.fontsLoaded = g_text.fontCount;
    return stats;
}
