#include "data/image.h"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "data/bmp.h"
#include "data/vfile.h"

namespace {

// Tells the caller that asked (why is null when none did).
void Tell(ImageError* why, ImageFailure kind, const std::string& text) {
    if (!why) return;
    why->kind = kind;
    why->text = text;
}

// A damaged header must not make a few bytes cost seconds of decoding and a quarter gigabyte.
ImagePtr NewImage(int64_t width, int64_t height, ImageError* why) {
    if (width <= 0 || height <= 0) return nullptr;
    if (width * height > kMaxImagePixels) {
        Tell(why, IMAGE_REFUSED, ImageTooLargeText(width, height));
        return nullptr;
    }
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
    // Must stay the first member: libjpeg knows only the jpeg_error_mgr, and JpegErrorExit casts
    // that pointer back to the whole struct.
    jpeg_error_mgr manager;
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own words go into the refusal, not raw onto standard error.
void JpegErrorExit(j_common_ptr cinfo) {
    JpegError* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    longjmp(error->back, 1);
}

struct JpegSource;
void NoteDataRanOut(j_decompress_ptr cinfo);

// Warnings are the caller's to tell, not printed. The one that matters: the entropy
// decoder needed more data than the file has (a file cut short, not one that only lacks
// its end marker, whose decoder is given the marker early but never needs more).
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER && cinfo->is_decompressor)
        NoteDataRanOut(reinterpret_cast<j_decompress_ptr>(cinfo));
}

// The whole file at once; past its end a lone end-of-image marker, so that a truncated
// file decodes as if complete.
struct JpegSource {
    jpeg_source_mgr manager;
    const unsigned char* data;
    size_t size;
    bool handedOver;
    bool cutShort;       // the data ran out before the picture was whole
    unsigned rowsAtCut;  // rows already decoded then
};

void NoteDataRanOut(j_decompress_ptr cinfo) {
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (!src->cutShort) src->rowsAtCut = cinfo->output_scanline;
    src->cutShort = true;
}

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void SourceInit(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegSource*>(cinfo->src)->handedOver = false;
}

// Always returns TRUE, so libjpeg never suspends for want of input. The first call hands over the
// file; each later one means that the data ran out, and gives the two marker bytes with a warning,
// which does not stop the decoding.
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

// With 20 bytes left, a skip of 50 uses up the 20, leaves a count of 30 and refills. If the file
// was already handed over, the refill is the marker and the skip ends there.
void SourceSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    while (static_cast<size_t>(count) > src->manager.bytes_in_buffer) {
        count -= static_cast<long>(src->manager.bytes_in_buffer);
        src->manager.bytes_in_buffer = 0;
        // Emptied: the next fill supplies the end-of-image marker (or the data, at first).
        SourceFill(cinfo);
        // The marker stays unread, so the decoder meets the end of the image next instead of
        // skipping past it and refilling forever.
        if (src->manager.next_input_byte == kEndOfImage) return;
    }
    src->manager.next_input_byte += count;
    src->manager.bytes_in_buffer -= static_cast<size_t>(count);
}

// Nothing to release, as the bytes belong to the caller, but libjpeg calls through this pointer
// when it finishes.
void SourceTerm(j_decompress_ptr) {}

struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegSource source;
    bool created = false;
    bool progressive = false;
    ~JpegDecoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// Works on 255 minus the ink, where colour and black simply multiply: inverted samples c = 200 and
// k = 128 give red 200 * 128 / 255 = 100.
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
bool DecodeJpegInto(JpegDecoder* d, const unsigned char* data, size_t size, int bottomUp, ImagePtr* result,
                    ImageError* why) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    cinfo->err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = JpegErrorExit;
    d->error.manager.emit_message = JpegEmitMessage;
    d->error.message[0] = 0;
    if (setjmp(d->error.back)) {
        Tell(why, IMAGE_REFUSED,
             std::string("is not a JPEG picture the reader can read (libjpeg: ") + d->error.message + ")");
        return false;
    }
    jpeg_create_decompress(cinfo);
    d->created = true;

    d->source.data = data;
    d->source.size = size;
    d->source.handedOver = false;
    d->source.cutShort = false;
    d->source.rowsAtCut = 0;
    d->source.manager.init_source = SourceInit;
    d->source.manager.fill_input_buffer = SourceFill;
    d->source.manager.skip_input_data = SourceSkip;
    d->source.manager.resync_to_restart = jpeg_resync_to_restart;
    d->source.manager.term_source = SourceTerm;
    d->source.manager.bytes_in_buffer = 0;
    d->source.manager.next_input_byte = nullptr;
    cinfo->src = &d->source.manager;

    jpeg_read_header(cinfo, TRUE);
    if (static_cast<int64_t>(cinfo->image_width) * cinfo->image_height > kMaxImagePixels) {
        Tell(why, IMAGE_REFUSED, ImageTooLargeText(cinfo->image_width, cinfo->image_height));
        return false;
    }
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
    *result = NewImage(cinfo->output_width, cinfo->output_height, why);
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
    d->progressive = jpeg_has_multiple_scans(cinfo);
    jpeg_finish_decompress(cinfo);
    return true;
}

// Pictures of other kinds, named as the JPEG reader meets them under a JPEG's name.
const char* OtherPictureKind(const unsigned char* data, size_t size) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return "is a BMP picture, not a JPEG";
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return "is a PNG picture, not a JPEG (the reader reads BMP and JPEG pictures)";
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        return "is a GIF picture, not a JPEG (the reader reads BMP and JPEG pictures)";
    return nullptr;
}

// The decoder's work, with what it met on the way; null and the failure told when there is no picture.
ImagePtr DecodeJpegNoting(const unsigned char* data, size_t size, int bottomUp, JpegSource* met,
                          bool* progressive, ImageError* why) {
    if (const char* kind = data ? OtherPictureKind(data, size) : nullptr) {
        Tell(why, IMAGE_REFUSED, kind);
        return nullptr;
    }
    Tell(why, IMAGE_REFUSED, "is not a JPEG picture the reader can read");
    if (!data) return nullptr;
    ImagePtr result;
    try {
        auto decoder = std::make_unique<JpegDecoder>();
        if (!DecodeJpegInto(decoder.get(), data, size, bottomUp, &result, why)) return nullptr;
        *met = decoder->source;
        *progressive = decoder->progressive;
    } catch (const std::bad_alloc&) {
        Tell(why, IMAGE_REFUSED, "does not fit into memory");
        return nullptr;
    }
    Tell(why, IMAGE_LOADED, "");
    return result;
}

}  // namespace

std::string ImageTooLargeText(int64_t width, int64_t height) {
    return "is too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the 4096 x 4096 the reader takes";
}

ImagePtr DecodeBMP(const unsigned char* data, size_t size, ImageError* why) {
    std::string reason;
    ImagePtr image = DecodeBmpPicture(data, size, &reason);
    if (image)
        Tell(why, IMAGE_LOADED, "");
    else
        Tell(why, IMAGE_REFUSED, reason);
    return image;
}

ImagePtr DecodeJPEG(const unsigned char* data, size_t size, int bottomUp, ImageError* why) {
    JpegSource met{};
    bool progressive = false;
    return DecodeJpegNoting(data, size, bottomUp, &met, &progressive, why);
}

std::vector<std::string> JpegDifferences(const unsigned char* data, size_t size) {
    std::vector<std::string> notes;
    JpegSource met{};
    bool progressive = false;
    ImagePtr image = DecodeJpegNoting(data, size, 0, &met, &progressive, nullptr);
    if (!image || !met.cutShort) return notes;
    const unsigned height = static_cast<unsigned>(image->height);
    if (progressive)
        notes.push_back(
            "is cut short: the file ends inside one of its scans, so the picture shows coarser or in part "
            "grey");
    else
        notes.push_back("is cut short: " + std::to_string(height - std::min(met.rowsAtCut, height)) +
                        " of its " + std::to_string(height) +
                        " rows are missing or incomplete, and show grey");
    return notes;
}

std::vector<std::string> PictureDifferences(const unsigned char* data, size_t size) {
    bool bmp = data && size >= 2 && data[0] == 'B' && data[1] == 'M';
    return bmp ? BmpDifferences(data, size) : JpegDifferences(data, size);
}

namespace {

bool LoadBytes(const char* name, std::vector<unsigned char>* bytes, ImageError* why) {
    if (VLoadFile(name, bytes)) return true;
    Tell(why, IMAGE_NOT_FOUND, "is not found");
    return false;
}

}  // namespace

ImagePtr LoadBMP(const char* name, ImageError* why) {
    std::vector<unsigned char> bytes;
    if (!LoadBytes(name, &bytes, why)) return nullptr;
    return DecodeBMP(bytes.data(), bytes.size(), why);
}

ImagePtr LoadJPEG(const char* name, int bottomUp, ImageError* why) {
    std::vector<unsigned char> bytes;
    if (!LoadBytes(name, &bytes, why)) return nullptr;
    return DecodeJPEG(bytes.data(), bytes.size(), bottomUp, why);
}

ImagePtr LoadImage(const char* name, ImageError* why) {
    std::vector<unsigned char> bytes;
    if (!LoadBytes(name, &bytes, why)) return nullptr;
    // Only a BMP starts with "BM", and never a JPEG: one decoder is enough, and its
    // reason for a refusal is the one to give.
    bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    return bmp ? DecodeBMP(bytes.data(), bytes.size(), why) : DecodeJPEG(bytes.data(), bytes.size(), 0, why);
}
