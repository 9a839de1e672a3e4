#include "text/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/files.h"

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
bool WriteRows(FILE* file, png_bytepp rows, int width, int height) {
    PngWriteHolder h;
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!h.png) return false;
    h.info = png_create_info_struct(h.png);
    if (!h.info) return false;
    if (setjmp(png_jmpbuf(h.png))) return false;
    png_init_io(h.png, file);
    png_set_IHDR(h.png, h.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(h.png, h.info);
    png_write_image(h.png, rows);
    png_write_end(h.png, nullptr);
    return true;
}

}  // namespace

int WritePNG(const char* fileName, const uint32_t* pixels, int width, int height) {
    if (!fileName || !pixels || width <= 0 || height <= 0) return 0;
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
    FILE* file = OpenDiskFile(fileName, "wb");
    if (!file) return 0;
    bool ok = WriteRows(file, rows.data(), width, height);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) RemoveFile(fileName);
    return ok ? 1 : 0;
}
