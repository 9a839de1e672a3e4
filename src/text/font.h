// TrueType text: the current text state, the font table, the glyph cache, and the two
// error reporters of the text and article code.
#pragma once

#include <cstdint>

struct TextStyle {
    char name[256] = "verdana";  // family without style letter and extension
    int size = 10;               // points at 96 dpi
    int red = 255;
    int green = 255;
    int blue = 255;
    int bold = 0;
    int italic = 0;
    int underline = 0;
};

enum {
    kMaxFonts = 10,
    kMaxFontNames = 32,
    kGlyphSlots = 256,
    kGlyphIndexEntries = 10,
    kMaxWriteLength = 256
};

int InitTextEngine();
void DoneTextEngine();
// DoneTextEngine, and the style, target, sinks, counts and notices as at start.
void ResetTextEngineState();

// True if the font file opens from "DATA\", as the name alone, or from the system's fonts.
int FontFileFound(const char* name);

void ResetText(uint32_t* pixels, int width, int height);
void SetTextTarget(uint32_t* pixels, int width, int height);
void GetTextTarget(uint32_t** pixels, int* width, int* height);
void SetTextColor(int red, int green, int blue);
void SetTextSize(int size);
int SelectFont(const char* family, int bold, int italic, int underline);
int ApplyTextStyle(const TextStyle& style);
const TextStyle& CurrentTextStyle();

// family + "Z"/"B"/"I"/"" + ".TTF" into out (256 bytes); 0 if it does not fit.
int GetFontFilename(char* out, const char* family, int bold, int italic);
// handle receives the index of the font's table entry.
int LoadFontFile(const char* fileName, int* handle);

// Pen starts at x on baseline y.
void Write(const char* text, int x, int y);
int TextWidth(const char* text);
// length pixels of colour from (x, y + 2); pixels outside the target are skipped.
void DrawUnderline(uint32_t* target, int width, int height, int x, int y, int length, uint32_t colour);

void AuaException(const char* message);
void TtfError(const char* message);

// Where the reporters send their text; by default the fatal message box of the
// application. message is the bare text, boxText the formatted one.
using TextErrorSink = void (*)(const char* boxText, const char* message);
void SetTextErrorSink(TextErrorSink sink);  // null restores the message box
// Told of every character that a font has no glyph for (it is drawn as the font's box);
// the character is the text's byte. By default the first of each font goes to standard
// error. Null restores the default.
using MissingGlyphSink = void (*)(const char* fontFile, int character);
void SetMissingGlyphSink(MissingGlyphSink sink);
// Reports made since the start; callers compare before and after a call to stop early.
int TextErrorCount();

struct GlyphCacheStats {
    int rendered = 0;  // glyphs rasterised since InitTextEngine
    int evicted = 0;
    int slotsInUse = 0;
    int fontsLoaded = 0;
};
GlyphCacheStats GetGlyphCacheStats();
