// The single-byte texts of issues and the names archives store, as Unicode. Issues are
// written on Windows: bytes 0x80-0x9F are Windows-1252 (curly quotes, dashes, the euro
// sign), every other byte is Latin-1. Names in DOS-made archives are in an OEM code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Windows-1252; its five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stay as they are.
uint32_t CodePointOfByte(unsigned char byte);
// The byte that CodePointOfByte maps to codePoint, or -1 when there is none.
int ByteOfCodePoint(uint32_t codePoint);
// Code page 850, the OEM code page of western European DOS and Windows.
uint32_t CodePointOfOemByte(unsigned char byte);
// Code page 437 as text screens and their font use it: every byte is a glyph, 0x01-0x1F
// the screen's symbols (smileys, arrows), 0x7F the house.
uint32_t CodePointOfScreenByte(unsigned char byte);
// The byte of code page 437 whose glyph is codePoint, or -1 when it has none.
int ScreenByteOfCodePoint(uint32_t codePoint);

void AppendUtf8(std::string* out, uint32_t codePoint);
// Length of the strict UTF-8 sequence that bytes start with, its code point in *codePoint;
// 0 when they start with none.
size_t Utf8SequenceAt(const unsigned char* bytes, size_t size, uint32_t* codePoint);
// Strict UTF-8 (no overlong forms, no surrogates); false and nothing usable otherwise.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* codePoints);

// Text that may join issue bytes with UTF-8 (a name from vork.cfg beside a path from the
// file system): every valid UTF-8 sequence counts as one, every other byte as Windows-1252.
// Valid UTF-8 thus stays as it is. Gives the code point at text[*i] (*i < text.size())
// and moves *i past it.
uint32_t NextMixedCodePoint(const std::string& text, size_t* i);
// Such text as UTF-8, which message boxes, captions and the terminal take.
std::string Utf8OfMixedText(const char* text);
// A UTF-8 name in Windows-1252 bytes; 0 (and *out untouched) when it is not valid UTF-8 or
// holds a character that code page lacks.
int SingleByteOfUtf8(const std::string& utf8, std::string* out);
// Lower case as Windows folds file names, for the letters of these code pages: ASCII,
// Latin-1 and the Windows-1252 pairs Š, Œ, Ž and Ÿ. Other code points stay.
uint32_t FoldLetterCase(uint32_t codePoint);
