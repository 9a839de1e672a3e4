// BMP pictures as Windows and other tools write them: the pixels from where the file
// header says they start, bottom-up or top-down rows, 1, 4 and 8 bits with a palette
// (also run-length coded, as ImageMagick writes them by default), 16 and 32 bits with or
// without bit fields, and 24 bits. Other forms (JPEG or PNG inside a BMP, OS/2 Huffman)
// are refused with a reason rather than shown wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/image.h"

// The picture, or null and the reason in *why ("is a BMP with RLE8 compression, ...").
// Pictures of more than kMaxImagePixels are refused as too large, with their size.
ImagePtr DecodeBmpPicture(const unsigned char* data, size_t size, std::string* why);
// What the reader shows differently from the file's own meaning (an alpha channel, a
// colour profile), one sentence each; empty when it shows the file as it is meant.
std::vector<std::string> BmpDifferences(const unsigned char* data, size_t size);
