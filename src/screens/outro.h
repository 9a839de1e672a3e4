// The outro: the 3D scene in a letterboxed band with the last menu screen as a texture,
// rising credits, picture noise in the low-quality style, and the fade to black with the
// music.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

void RunOutro();

// Fills the 512 x 256 texel block (bottom row first) from a width x height picture.
void MakeScreenTexture(uint32_t* texels, const uint32_t* picture, int width = 640, int height = 480);

using TextLine = std::array<char, 256>;
// The lines of a text file (split at line feeds, carriage returns dropped, cut to 255
// characters); the count is the number of line feeds plus one, 0 when the name is empty
// or the file cannot be read.
int ReadTextLines(const char* name, std::vector<TextLine>* lines);

// The noise's random numbers: 0..32767 like rand(), from a generator of its own so that a
// test can repeat a run.
void SeedOutroRandom(unsigned seed);
int OutroRand();
// 31 bits from two draws.
int Rand32();

// Picture noise on a band of w x h pixels.
void GreyFromBlue(uint32_t* band, int w, int h);
void DarkenRandomLevel(uint32_t* band, int w, int h, int limit);
void Posterize(uint32_t* band, int w, int h);
void DarkenRandomRun(uint32_t* band, int w, int h, int levelLimit, int lengthLimit);
void SmearStrip(uint32_t* band, int w, int h, int heightLimit);
void ShiftRun(uint32_t* band, int w, int h, int offsetLimit, int lengthLimit);

// The border rows of !outro border, limited so that a band of at least 20 rows remains.
int OutroBorder(int configured, int screenHeight);
