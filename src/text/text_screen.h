// Articles stored as PC text-mode screen dumps: 80 x 25 cells of character and attribute
// per 4000-byte screen, drawn with the 6 x 14 bitmap font "dos.fnt".
#pragma once

#include <cstdint>
#include <vector>

constexpr int TEXT_SCREEN_COLUMNS = 80;
constexpr int TEXT_SCREEN_ROWS = 25;
constexpr int TEXT_SCREEN_BYTES = 4000;
constexpr int DOS_GLYPH_WIDTH = 6;
constexpr int DOS_GLYPH_HEIGHT = 14;

struct TextCell {
    uint8_t character = 0;
    uint8_t foreground = 0;  // 0..15
    uint8_t background = 0;  // 0..15
};

struct TextScreen {
    char name[64] = {};
    int columns = TEXT_SCREEN_COLUMNS;
    int rows = TEXT_SCREEN_ROWS;
    std::vector<TextCell> cells;  // screenCount * columns * rows, screen after screen
    int currentScreen = 0;
    int screenCount = 0;
};

// 1 once the font is in memory; tries "DATA\dos.fnt", then "dos.fnt".
int LoadDosFont();
// 1 on success; 0 without a font, without the file, or with a size that is not a whole
// number of rows (a multiple of 80) or holds no whole screen.
int LoadTextScreens(const char* fileName, TextScreen* screen);
// Draws the current screen centred horizontally from row 50; returns the left x of the
// text area. Black cells leave the picture below untouched.
int DrawTextScreen(uint32_t* target, int width, int height, const TextScreen* screen);
void FreeTextScreens(TextScreen* screen);

// The PC text palette: attribute value 0..15 as 0x00RRGGBB.
uint32_t TextAttributeColor(int value);

// Forgets the loaded font (the next LoadDosFont reads it again).
void ResetTextScreenState();
