/*
 * Encodes 0x00RRGGBB pixels as JPEG through libjpeg, or as BMP by writing header and rows itself,
 * into a vector that is cleared first. EncodeJPEG holds the objects with destructors and hands
 * Compress raw pointers, then copies libjpeg's buffer out and frees it.
 */
#include "data/image_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

struct EncodeError {
    // Must stay first: OnEncodeError casts info->err back to EncodeError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's default handler ends the process; this one returns control to the setjmp in Compress.
[[noreturn]] void OnEncodeError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<EncodeError*>(info->err)->jump, 1);
}

// Low byte first whatever the machine's byte order, as BMP wants: 54 is written as 54, 0, 0, 0.
void PutU32(std::vector<unsigned char>* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutU16(std::vector<unsigned char>* b, uint32_t v) {
    b->push_back(static_cast<unsigned char>(v));
    b->push_back(static_cast<unsigned char>(v >> 8));
}

// Encodes into a libjpeg-owned buffer; kept apart from the vector so that the long jump
// of the error path crosses no object with a destructor.
bool Compress(const uint32_t* pixels, int width, int height, int quality, unsigned char* row,
              unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info;
    EncodeError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnEncodeError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // Buffer and size come in as null and 0, so libjpeg allocates and enlarges the memory itself;
    // the final address and length are stored by jpeg_finish_compress.
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that must be set before, and the quality after,
    // or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<unsigned char>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

int EncodeJPEG(const uint32_t* pixels, int width, int height, int quality, std::vector<unsigned char>* out) {
    out->clear();
    if (!pixels || width <= 0 || height <= 0) return 0;
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = Compress(pixels, width, height, quality, row.data(), &buffer, &size);
    if (ok && buffer) out->assign(buffer, buffer + size);
    // libjpeg allocates with malloc, so the buffer needs free and not delete.
    std::free(buffer);
    return ok && !out->empty() ? 1 : 0;
}

void EncodeBMP(const uint32_t* pixels, int width, int height, std::vector<unsigned char>* out) {
    out->clear();
    if (!pixels || width <= 0 || height <= 0) return;
    // Width 5 takes 15 bytes and 1 of fill, width 6 takes 18 and 2.
    uint32_t fill = static_cast<uint32_t>(width) % 4;  // 3 * width + fill is a multiple of four
    uint32_t rowBytes = static_cast<uint32_t>(width) * 3 + fill;
    uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
    out->reserve(54 + dataBytes);
    out->push_back('B');
    out->push_back('M');
    PutU32(out, 54 + dataBytes);
    PutU32(out, 0);
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, dataBytes);
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    // A positive height in the header means bottom row first, so the rows go out backwards, each
    // pixel as blue, green, red.
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            out->push_back(static_cast<unsigned char>(src[x]));
            out->push_back(static_cast<unsigned char>(src[x] >> 8));
            out->push_back(static_cast<unsigned char>(src[x] >> 16));
        }
        for (uint32_t i = 0; i < fill; ++i) out->push_back(0);
    }
}
