/*
 * Packs 32-bit pixels into byte rows, has libpng encode them into a vector, and for WritePNG
 * passes the finished bytes to WriteFileAtomically. No file is touched until the whole picture is
 * encoded. EncodePNG owns the row buffers during the libpng calls, because an error there leaves
 * by longjmp.
 */
#include "text/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/files.h"

namespace {

struct PngWriteHolder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on each return of WriteRows, also the one after a longjmp. info is still null when
    // creating it failed.
    ~PngWriteHolder() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// libpng leaves through longjmp: nothing with a destructor may live between the
// setjmp and the library calls, so the rows are prepared by the caller.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    // The pointer is the vector given to png_set_write_fn. libpng delivers the file in pieces, so
    // each is added at the end.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Passing null instead would make libpng use its own flush, which expects a FILE*.
void NoFlush(png_structp) {}

bool WriteRows(std::vector<unsigned char>* out, png_bytepp rows, int width, int height, int colourType) {
    PngWriteHolder h;
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!h.png) return false;
    h.info = png_create_info_struct(h.png);
    if (!h.info) return false;
    // An error in the calls below comes back here with a non-zero value. h is filled before this
    // line and not changed after it, so the destructor still sees valid pointers.
    if (setjmp(png_jmpbuf(h.png))) return false;
    png_set_write_fn(h.png, out, AppendBytes, NoFlush);
    png_set_IHDR(h.png, h.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(h.png, h.info);
    png_write_image(h.png, rows);
    png_write_end(h.png, nullptr);
    return true;
}

}  // namespace

int EncodePNG(const uint32_t* pixels, int width, int height, std::vector<unsigned char>* out, int withAlpha) {
    out->clear();
    if (!pixels || width <= 0 || height <= 0) return 0;
    const int channels = withAlpha ? 4 : 3;
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * channels);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        unsigned char* row = bytes.data() + static_cast<size_t>(y) * width * channels;
        rows[static_cast<size_t>(y)] = row;
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; x++) {
            unsigned char* px = row + static_cast<size_t>(x) * channels;
            // Shifting gives red, green, blue on any byte order: 0x00123456 becomes 12 34 56.
            px[0] = static_cast<unsigned char>(src[x] >> 16);
            px[1] = static_cast<unsigned char>(src[x] >> 8);
            px[2] = static_cast<unsigned char>(src[x]);
            if (withAlpha) px[3] = static_cast<unsigned char>(src[x] >> 24);
        }
    }
    // A failed write may have left a part behind.
    if (WriteRows(out, rows.data(), width, height, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB))
        return 1;
    out->clear();
    return 0;
}

int WritePNG(const char* fileName, const uint32_t* pixels, int width, int height) {
    std::vector<unsigned char> bytes;
    if (!fileName || !EncodePNG(pixels, width, height, &bytes)) return 0;
    return WriteFileAtomically(fileName, bytes.data(), bytes.size(), 0666);
}
