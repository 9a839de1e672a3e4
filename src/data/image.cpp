#include "data/image.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "data/vfile.h"

namespace {

// Larger pictures are damage or abuse, not issue artwork (the screen is 640 x 480): a
// damaged header must not make a few bytes cost seconds of decoding and a quarter gigabyte.
constexpr int64_t kMaxPixels = 4096ll * 4096;
constexpr size_t kBmpPixelOffset = 54;

int32_t GetInt32(const unsigned char* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

ImagePtr NewImage(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) return nullptr;
    try {
        auto image = std::make_unique<ImageData>();
        image->width = static_cast<int>(width);
        image->height = static_cast<int>(height);
        image->pixels.assign(static_cast<size_t>(width * height), 0);
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// libjpeg reports fatal errors here; control goes back to the decoder's setjmp.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf back;
};

void JpegErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->back, 1);
}

// The whole file at once; past its end a lone end-of-image marker, so that a truncated
// file decodes as if complete.
struct JpegSource {
    jpeg_source_mgr manager;
    const unsigned char* data;
    size_t size;
    bool handedOver;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void SourceInit(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegSource*>(cinfo->src)->handedOver = false;
}

boolean SourceFill(j_decompress_ptr cinfo) {
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    // An empty hand-over would be read as one byte: an empty file goes straight to the marker.
    if (!src->handedOver && src->size > 0) {
        src->handedOver = true;
        src->manager.next_input_byte = src->data;
        src->manager.bytes_in_buffer = src->size;
    } else {
        src->handedOver = true;
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->manager.next_input_byte = kEndOfImage;
        src->manager.bytes_in_buffer = 2;
    }
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    while (static_cast<size_t>(count) > src->manager.bytes_in_buffer) {
        count -= static_cast<long>(src->manager.bytes_in_buffer);
        src->manager.bytes_in_buffer = 0;
        // Emptied: the next fill supplies the end-of-image marker (or the data, at first).
        SourceFill(cinfo);
        if (src->manager.next_input_byte == kEndOfImage) return;
    }
    src->manager.next_input_byte += count;
    src->manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void SourceTerm(j_decompress_ptr) {}

struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegSource source;
    bool created = false;
    ~JpegDecoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

uint32_t CmykToPixel(const JSAMPLE* s, bool inverted) {
    unsigned c = s[0], m = s[1], y = s[2], k = s[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    // Adobe writes CMYK inverted: each sample is already 255 minus the ink.
    unsigned r = c * k / 255, g = m * k / 255, b = y * k / 255;
    return (r << 16) | (g << 8) | b;
}

// No local here may need a destructor: libjpeg's errors longjmp back into this frame.
// The picture lives in the caller's result.
bool DecodeJpegInto(JpegDecoder* d, const unsigned char* data, size_t size, int bottomUp, ImagePtr* result) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    cinfo->err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = JpegErrorExit;
    if (setjmp(d->error.back)) return false;
    jpeg_create_decompress(cinfo);
    d->created = true;

    d->source.data = data;
    d->source.size = size;
    d->source.handedOver = false;
    d->source.manager.init_source = SourceInit;
    d->source.manager.fill_input_buffer = SourceFill;
    d->source.manager.skip_input_data = SourceSkip;
    d->source.manager.resync_to_restart = jpeg_resync_to_restart;
    d->source.manager.term_source = SourceTerm;
    d->source.manager.bytes_in_buffer = 0;
    d->source.manager.next_input_byte = nullptr;
    cinfo->src = &d->source.manager;

    jpeg_read_header(cinfo, TRUE);
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo->out_color_space = JCS_CMYK;
    else if (cinfo->jpeg_color_space == JCS_GRAYSCALE)
        cinfo->out_color_space = JCS_GRAYSCALE;
    else
        cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    int components = cinfo->output_components;
    if (!(components == 1 && !cmyk) && !(components == 3 && !cmyk) && !(components == 4 && cmyk))
        return false;
    *result = NewImage(cinfo->output_width, cinfo->output_height);
    ImageData* image = result->get();
    if (!image) return false;
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * components, 1);
    bool inverted = cinfo->saw_Adobe_marker;
    const int width = image->width;
    const int height = image->height;
    while (cinfo->output_scanline < cinfo->output_height) {
        int y = static_cast<int>(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) break;
        int target = bottomUp ? height - 1 - y : y;
        uint32_t* out = image->pixels.data() + static_cast<size_t>(target) * width;
        const JSAMPLE* s = row[0];
        for (int x = 0; x < width; ++x, s += components) {
            if (components == 1)
                out[x] = (static_cast<uint32_t>(s[0]) << 16) | (static_cast<uint32_t>(s[0]) << 8) | s[0];
            else if (components == 3)
                out[x] = (static_cast<uint32_t>(s[0]) << 16) | (static_cast<uint32_t>(s[1]) << 8) | s[2];
            else
                out[x] = CmykToPixel(s, inverted);
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

ImagePtr DecodeBMP(const unsigned char* data, size_t size) {
    if (!data || size < kBmpPixelOffset || data[0] != 'B' || data[1] != 'M') return nullptr;
    int64_t width = GetInt32(data + 18);
    int64_t height = GetInt32(data + 22);
    ImagePtr image = NewImage(width, height);
    if (!image) return nullptr;
    const size_t fill = static_cast<size_t>(width % 4);
    const size_t rowBytes = static_cast<size_t>(width) * 3 + fill;
    const unsigned char* rows = data + kBmpPixelOffset;
    const size_t available = size - kBmpPixelOffset;
    // A short file leaves the pixels it does not cover at zero.
    for (int64_t k = 0; k < height; ++k) {
        size_t rowStart = static_cast<size_t>(k) * rowBytes;
        if (rowStart >= available) break;
        uint32_t* out = image->pixels.data() + static_cast<size_t>(height - 1 - k) * image->width;
        const unsigned char* p = rows + rowStart;
        size_t pixelsHere = (available - rowStart) / 3;
        if (pixelsHere > static_cast<size_t>(width)) pixelsHere = static_cast<size_t>(width);
        for (size_t x = 0; x < pixelsHere; ++x, p += 3)
            out[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    return image;
}

ImagePtr DecodeJPEG(const unsigned char* data, size_t size, int bottomUp) {
    if (!data) return nullptr;
    ImagePtr result;
    try {
        auto decoder = std::make_unique<JpegDecoder>();
        if (!DecodeJpegInto(decoder.get(), data, size, bottomUp, &result)) return nullptr;
        return result;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return result;
}

ImagePtr LoadBMP(const char* name) {
    std::vector<unsigned char> bytes;
    if (!VLoadFile(name, &bytes)) return nullptr;
    return DecodeBMP(bytes.data(), bytes.size());
}

ImagePtr LoadJPEG(const char* name, int bottomUp) {
    std::vector<unsigned char> bytes;
    if (!VLoadFile(name, &bytes)) return nullptr;
    return DecodeJPEG(bytes.data(), bytes.size(), bottomUp);
}

ImagePtr LoadImage(const char* name) {
    std::vector<unsigned char> bytes;
    if (!VLoadFile(name, &bytes)) return nullptr;
    ImagePtr image = DecodeBMP(bytes.data(), bytes.size());
    if (!image) image = DecodeJPEG(bytes.data(), bytes.size(), 0);
    return image;
}
