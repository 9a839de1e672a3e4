#include "text/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

struct PngWriteHolder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteHolder() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// libpng leaves through longjmp: nothing with a destructor may live between the
// setjmp and the library calls, so the rows are prepared by the caller.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) {}

bool WriteRows(std::vector<unsigned char>* out, png_bytepp rows, int width, int height) {
    PngWriteHolder h;
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!h.png) return false;
    h.info = png_create_info_struct(h.png);
    if (!h.info) return false;
    if (setjmp(png_jmpbuf(h.png))) return false;
    png_set_write_fn(h.png, out, AppendBytes, NoFlush);
    png_set_IHDR(h.png, h.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(h.png, h.info);
    png_write_image(h.png, rows);
    png_write_end(h.png, nullptr);
    return true;
}

}  // namespace

int EncodePNG(const uint32_t* pixels, int width, int height, std::vector<unsigned char>* out) {
    out->clear();
    if (!pixels || width <= 0 || height <= 0) return 0;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        unsigned char* row = rgb.data() + static_cast<size_t>(y) * width * 3;
        rows[static_cast<size_t>(y)] = row;
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; x++) {
            row[3 * x] = static_cast<unsigned char>(src[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(src[x]);
        }
    }
    // A failed write may have left a part behind.
    if (WriteRows(out, rows.data(), width, height)) return 1;
    out->clear();
    return 0;
}

int WritePNG(const char* fileName, const uint32_t* pixels, int width, int height) {
    std::vector<unsigned char> bytes;
    if (!fileName || !EncodePNG(pixels, width, height, &bytes)) return 0;
    FILE* file = std::fopen(fileName, "wb");
    if (!file) return 0;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(fileName);
    return ok ? 1 : 0;
}
