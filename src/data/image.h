// Decoded pictures in the frame buffer's pixel format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// width x height pixels 0x00RRGGBB, row-major, top row first, rows packed.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

using ImagePtr = std::unique_ptr<ImageData>;

// Larger pictures are damage or abuse, not issue artwork (the screen is 640 x 480).
constexpr int64_t kMaxImagePixels = 4096ll * 4096;
// "is too large: W x H pixels, ..." for a picture over the cap.
std::string ImageTooLargeText(int64_t width, int64_t height);

// Why a load or decode gave no picture. For IMAGE_REFUSED the text follows the file's name
// in a message: "is too large: ...", "is a BMP with RLE8 compression, ...".
enum ImageFailure { IMAGE_LOADED, IMAGE_NOT_FOUND, IMAGE_REFUSED };
struct ImageError {
    ImageFailure kind = IMAGE_LOADED;
    std::string text;
};

// Each loader and decoder gives null on failure and, when why is given, says there why
// (IMAGE_LOADED after a success).
// A BMP, else a JPEG (top row first); the name's extension plays no part.
ImagePtr LoadImage(const char* name, ImageError* why = nullptr);
// A BMP of the common uncompressed forms (data/bmp.h).
ImagePtr LoadBMP(const char* name, ImageError* why = nullptr);
// bottomUp: the first decoded row becomes the last row of the picture.
ImagePtr LoadJPEG(const char* name, int bottomUp, ImageError* why = nullptr);
// The same decoders on bytes already in memory.
ImagePtr DecodeBMP(const unsigned char* data, size_t size, ImageError* why = nullptr);
ImagePtr DecodeJPEG(const unsigned char* data, size_t size, int bottomUp, ImageError* why = nullptr);
// What the reader shows differently from a JPEG's own meaning (a file cut short shows in
// part grey), one sentence each; empty when it shows the file whole or cannot read it.
std::vector<std::string> JpegDifferences(const unsigned char* data, size_t size);
// The same for a BMP or a JPEG, by the file's first bytes.
std::vector<std::string> PictureDifferences(const unsigned char* data, size_t size);
