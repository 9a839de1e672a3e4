/*
 * Recognises a picture by its leading bytes, not by a file name, and decodes it to pixels without
 * alpha. PNG goes through libpng's simplified interface here, BMP and JPEG through the shared
 * image decoders. The outputs are written only on success, so a failed call leaves the caller's
 * values as they were.
 */
#include "picture_decode.h"

#include <png.h>

#include <cstring>

#include "data/image.h"

namespace {

bool DecodePNG(const unsigned char* data, size_t size, std::vector<uint32_t>* pixels, int* width,
               int* height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    // The header alone gives the size, so an oversized picture is refused before its pixels are
    // allocated. Leaving at this point needs an explicit free, as the read that would otherwise
    // release the image has not run.
    if (int64_t(image.width) * image.height > kMaxImagePixels) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    std::vector<uint32_t> out(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    for (uint32_t& p : out) p &= 0x00FFFFFF;
    *width = int(image.width);
    *height = int(image.height);
    *pixels = std::move(out);
    return true;
}

}  // namespace

bool DecodeModelPicture(const unsigned char* data, size_t size, std::vector<uint32_t>* pixels, int* width,
                        int* height) {
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return DecodePNG(data, size, pixels, width, height);
    ImagePtr image;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        image = DecodeBMP(data, size);
    } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        image = DecodeJPEG(data, size, 0);
    }
    // Still null when no signature matched, so an unknown format and a failed decode end the same
    // way.
    if (!image) return false;
    *width = image->width;
    *height = image->height;
    *pixels = std::move(image->pixels);
    return true;
}
