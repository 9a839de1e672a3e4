/*
 * Decodes BMP files into 0xRRGGBB pixels with the top row first. ParseForm checks the headers and
 * fills a BmpForm with what the later steps need, NewPicture allocates a black image, and
 * DecodeRows fills it, handing run-length data to DecodeRuns. A refusal comes back in why as the
 * rest of a sentence about the file. Pixel data that breaks off is no refusal: missing bytes read
 * as zero and missing rows stay black. BmpDifferences takes the same path but returns notes on
 * what the shown picture loses.
 */
#include "data/bmp.h"

#include <bit>
#include <new>

namespace {

enum : uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6,
};
constexpr uint32_t kProfileLinked = 0x4C494E4B;    // 'LINK'
constexpr uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'
constexpr size_t kFileHeader = 14;

struct Reader {
    const unsigned char* data;
    size_t size;
    // Past the end reads as zero: a short file is read as far as it goes.
    uint32_t U8(size_t at) const { return at < size ? data[at] : 0; }
    // BMP numbers are little-endian, so the bytes 0x34 0x12 give 0x1234. Building them from U8
    // keeps the end check in one place and needs no alignment.
    uint32_t U16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

// One colour's place in a pixel: the mask 0xF800 has shift 11 and 5 bits. A zero mask means that
// the channel is absent.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

// Width and height are 64 bits wide so that negating the lowest 32-bit height, and multiplying the
// two, cannot overflow.
struct BmpForm {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    Channel channels[4];  // red, green, blue, alpha
    std::vector<uint32_t> palette;
    size_t pixelOffset = 0;
    size_t stride = 0;
    uint32_t colourSpace = 0;
};

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// A 64-byte header gives codes 3 and 4 meanings of its own, so it is tested before the general
// names. Null means that there is no name to refuse the file by, not that the compression is
// supported.
const char* CompressionName(uint32_t compression, uint32_t headerSize) {
    if (headerSize == 64 && compression == BI_BITFIELDS) return "OS/2 Huffman";
    if (headerSize == 64 && compression == BI_JPEG) return "OS/2 RLE24";
    switch (compression) {
        case BI_JPEG:
            return "JPEG";
        case BI_PNG:
            return "PNG";
        default:
            return nullptr;
    }
}

bool MakeChannel(uint32_t mask, Channel* c) {
    c->mask = mask;
    if (!mask) return true;
    c->shift = std::countr_zero(mask);
    uint32_t bits = mask >> c->shift;
    c->bits = std::popcount(bits);
    // Adding one to an unbroken run of ones carries through all of it and leaves no common bit: 7
    // & 8 is 0. A gap shows, as 5 & 6 is 4. A full 32-bit mask wraps to 0 and passes.
    return (bits & (bits + 1)) == 0;  // one run of ones
}

// Brings a channel to 8 bits. Narrow ones are scaled with rounding, so that full stays full: of 5
// bits, 31 becomes 255 and 16 becomes (4080 + 15) / 31 = 132. Wider ones keep their top eight
// bits.
uint32_t Expand(uint32_t pixel, const Channel& c) {
    if (!c.mask) return 0;
    uint32_t v = (pixel & c.mask) >> c.shift;
    if (c.bits >= 8) return v >> (c.bits - 8);
    uint32_t max = (1u << c.bits) - 1;
    return (v * 255 + max / 2) / max;
}

bool ReadMasks(const Reader& r, BmpForm* f, std::string* why) {
    uint32_t masks[4] = {};
    if (f->compression == BI_RGB) {
        // Without bit fields the layout is fixed: five bits per colour at 16 bits, eight at 32.
        // The alpha mask stays zero, so the spare bits never count as transparency.
        if (f->bitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        }
    } else {
        // Inside a header of 52 bytes or more, else right behind the 40-byte one.
        int count = f->compression == BI_ALPHABITFIELDS || f->headerSize >= 56 ? 4 : 3;
        // Both places are the same file offset, 54, so one formula serves every header size.
        for (int i = 0; i < count; ++i) masks[i] = r.U32(kFileHeader + 40 + 4 * static_cast<size_t>(i));
    }
    for (int i = 0; i < 4; ++i) {
        if (!MakeChannel(masks[i], &f->channels[i])) {
            *why = "is a BMP whose bit fields are not contiguous, which the reader does not decode";
            return false;
        }
    }
    return true;
}

// Returns the offset after the palette, where the pixels follow when nothing else says.
size_t ReadPalette(const Reader& r, uint32_t coloursUsed, BmpForm* f) {
    bool core = f->headerSize == 12;
    size_t at = kFileHeader + f->headerSize;
    // The masks behind a 40-byte header, three or four words of 4 bytes, push back whatever
    // follows, and with it the offset returned for the pixels.
    if (f->headerSize == 40 && f->compression == BI_BITFIELDS) at += 12;
    if (f->headerSize == 40 && f->compression == BI_ALPHABITFIELDS) at += 16;
    if (f->bitCount > 8) return at;
    uint32_t full = 1u << f->bitCount;
    // A count of 0, or one above what the depth can index, means the full palette: 256 entries at
    // 8 bits, 16 at 4 bits.
    uint32_t count = coloursUsed && coloursUsed < full ? coloursUsed : full;
    // Entries are stored blue, green, red; outside the 12-byte header a fourth byte follows, which
    // is skipped.
    size_t entry = core ? 3 : 4;
    for (uint32_t i = 0; i < count; ++i, at += entry)
        f->palette.push_back(r.U8(at + 2) << 16 | r.U8(at + 1) << 8 | r.U8(at));
    return at;
}

// The form may be used only when this returns true. The order of checks matters: the size limit
// comes before any image is allocated, and the depth check before ReadPalette, which shifts by
// bitCount.
bool ParseForm(const Reader& r, BmpForm* f, std::string* why) {
    if (r.size < kFileHeader + 4 || r.data[0] != 'B' || r.data[1] != 'M') {
        *why = "is not a BMP picture";
        return false;
    }
    f->headerSize = r.U32(kFileHeader);
    static const uint32_t kKnown[] = {12, 40, 52, 56, 64, 108, 124};
    bool known = false;
    for (uint32_t k : kKnown) known = known || k == f->headerSize;
    if (!known) {
        *why =
            "has a BMP header of " + std::to_string(f->headerSize) + " bytes, which the reader does not know";
        return false;
    }
    if (kFileHeader + f->headerSize > r.size) {
        *why = "is a BMP cut short inside its header";
        return false;
    }
    uint32_t coloursUsed = 0;
    // The 12-byte header has unsigned 16-bit sizes and no compression field, so such a picture is
    // never top-down and keeps BI_RGB.
    if (f->headerSize == 12) {
        f->width = r.U16(18);
        f->height = r.U16(20);
        f->bitCount = static_cast<int>(r.U16(24));
    } else {
        f->width = static_cast<int32_t>(r.U32(18));
        f->height = static_cast<int32_t>(r.U32(22));
        f->bitCount = static_cast<int>(r.U16(28));
        f->compression = r.U32(30);
        coloursUsed = r.U32(46);
        if (f->headerSize >= 108) f->colourSpace = r.U32(70);
    }
    // A negative height is the format's sign for rows stored from the top down.
    if (f->height < 0) {
        f->topDown = true;
        f->height = -f->height;
    }
    if (f->width <= 0 || f->height <= 0) {
        *why = "is a BMP without pixels (" + Size(f->width, f->height) + ")";
        return false;
    }
    if (f->width * f->height > kMaxImagePixels) {
        *why = ImageTooLargeText(f->width, f->height);
        return false;
    }
    // Has to come before the bit-field test, which would otherwise take code 3 of a 64-byte header
    // for masks.
    if (const char* name = CompressionName(f->compression, f->headerSize)) {
        *why = std::string("is a BMP with ") + name +
               " compression, which the reader does not decode (save it uncompressed)";
        return false;
    }
    bool fields = f->compression == BI_BITFIELDS || f->compression == BI_ALPHABITFIELDS;
    bool rle = f->compression == BI_RLE8 || f->compression == BI_RLE4;
    bool depthFits = rle ? f->bitCount == (f->compression == BI_RLE8 ? 8 : 4)
                         : f->bitCount == 16 || f->bitCount == 32 ||
                               (!fields && (f->bitCount == 1 || f->bitCount == 4 || f->bitCount == 8 ||
                                            f->bitCount == 24));
    if (f->compression != BI_RGB && !fields && !rle) {
        *why = "is a BMP with compression " + std::to_string(f->compression) +
               ", which the reader does not decode";
        return false;
    }
    if (!depthFits) {
        *why = "is a " + std::to_string(f->bitCount) + "-bit BMP" +
               (fields ? " with bit fields"
                : rle  ? " with run-length compression"
                       : "") +
               ", which the reader does not decode";
        return false;
    }
    if (f->bitCount >= 16 && !ReadMasks(r, f, why)) return false;
    size_t afterPalette = ReadPalette(r, coloursUsed, f);
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 *
    // 4 gives 12 bytes.
    f->stride = static_cast<size_t>((f->width * f->bitCount + 31) / 32 * 4);
    f->pixelOffset = r.U32(10);
    // An offset inside the headers is no offset (some writers leave it 0).
    if (f->pixelOffset < kFileHeader + f->headerSize) f->pixelOffset = afterPalette;
    if (f->pixelOffset >= r.size) {
        *why = "is a BMP cut short before its pixels";
        return false;
    }
    return true;
}

// Reads the pixel at column x of the row starting at byte offset row. transparent is set but never
// cleared, so one flag serves the whole picture; an alpha value below the full mask is enough to
// set it.
uint32_t PixelAt(const Reader& r, const BmpForm& f, size_t row, int64_t x, bool* transparent) {
    size_t at = row + static_cast<size_t>(x * f.bitCount / 8);
    switch (f.bitCount) {
        case 24:
            return r.U8(at + 2) << 16 | r.U8(at + 1) << 8 | r.U8(at);
        case 16:
        case 32: {
            uint32_t v = f.bitCount == 16 ? r.U16(at) : r.U32(at);
            const Channel& a = f.channels[3];
            if (a.mask && (v & a.mask) != a.mask) *transparent = true;
            return Expand(v, f.channels[0]) << 16 | Expand(v, f.channels[1]) << 8 | Expand(v, f.channels[2]);
        }
        default: {
            int perByte = 8 / f.bitCount;
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0; at 1 bit, x = 5 shifts by 2.
            int shift = 8 - f.bitCount * (1 + static_cast<int>(x % perByte));
            uint32_t index = (r.U8(at) >> shift) & ((1u << f.bitCount) - 1);
            // An index past the palette has no colour: black.
            return index < f.palette.size() ? f.palette[index] : 0;
        }
    }
}

// Run-length coded palette pixels (RLE8, RLE4). Pixels the runs skip or never reach stay black.
void DecodeRuns(const Reader& r, const BmpForm& f, ImageData* image) {
    const bool four = f.compression == BI_RLE4;
    int64_t x = 0, k = 0;  // k counts rows in file order
    // Drops pixels outside the picture but still advances x, so nothing wraps into the next row;
    // only the escape codes below move k.
    auto put = [&](uint32_t index) {
        if (x < f.width && k < f.height) {
            int64_t y = f.topDown ? k : f.height - 1 - k;
            image->pixels[static_cast<size_t>(y * f.width + x)] =
                index < f.palette.size() ? f.palette[index] : 0;
        }
        ++x;
    };
    for (size_t at = f.pixelOffset; at + 1 < r.size && k < f.height;) {
        uint32_t count = r.U8(at), value = r.U8(at + 1);
        at += 2;
        if (count > 0) {
            // A run of 4-bit pixels alternates between the two halves of value: count 3 with 0x5A
            // puts 5, 10, 5.
            for (uint32_t i = 0; i < count && x < f.width; ++i)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++k;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A jump to the right and onward in file order. It may land outside the picture, where
            // put drops the pixels or the loop ends.
            x += r.U8(at), k += r.U8(at + 1);
            at += 2;
        } else {
            // value literal pixels, padded to a whole number of 16-bit words
            size_t bytes = four ? (value + 1) / 2 : value;
            for (uint32_t i = 0; i < value; ++i) {
                uint32_t b = r.U8(at + (four ? i / 2 : i));
                put(four ? (i % 2 ? b & 15 : b >> 4) : b);
            }
            // With 4-bit pixels, a value of 5 fills 3 bytes and is padded to 4; without the
            // rounding the next pair would be read from the padding.
            at += (bytes + 1) & ~size_t(1);
        }
    }
}

// Rows past the end of a short file stay black.
void DecodeRows(const Reader& r, const BmpForm& f, ImageData* image, bool* transparent) {
    if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
        DecodeRuns(r, f, image);
        return;
    }
    for (int64_t k = 0; k < f.height; ++k) {
        size_t row = f.pixelOffset + static_cast<size_t>(k) * f.stride;
        // Later rows start even further on, so the first one beyond the end finishes the work.
        if (row >= r.size) break;
        int64_t y = f.topDown ? k : f.height - 1 - k;
        uint32_t* out = image->pixels.data() + static_cast<size_t>(y * f.width);
        for (int64_t x = 0; x < f.width; ++x) out[x] = PixelAt(r, f, row, x, transparent);
    }
}

ImagePtr NewPicture(const BmpForm& f) {
    try {
        auto image = std::make_unique<ImageData>();
        image->width = static_cast<int>(f.width);
        image->height = static_cast<int>(f.height);
        // The zero fill is what makes pixels that the decoders never reach come out black.
        image->pixels.assign(static_cast<size_t>(f.width * f.height), 0);
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Returns null with the reason in why, or a picture with why empty. Null data counts as an empty
// file and is refused as no BMP. The transparency found on the way is dropped here; BmpDifferences
// reports it.
ImagePtr DecodeBmpPicture(const unsigned char* data, size_t size, std::string* why) {
    why->clear();
    Reader r{data, data ? size : 0};
    BmpForm form;
    if (!ParseForm(r, &form, why)) return nullptr;
    ImagePtr image = NewPicture(form);
    if (!image) {
        *why = "does not fit into memory";
        return nullptr;
    }
    bool transparent = false;
    DecodeRows(r, form, image.get(), &transparent);
    return image;
}

// Decodes the whole picture, since only the pixels tell whether any is transparent. A file that
// cannot be decoded gives no notes; its reason comes from DecodeBmpPicture.
std::vector<std::string> BmpDifferences(const unsigned char* data, size_t size) {
    std::vector<std::string> notes;
    Reader r{data, data ? size : 0};
    BmpForm form;
    std::string why;
    if (!ParseForm(r, &form, &why)) return notes;
    ImagePtr image = NewPicture(form);
    if (!image) return notes;
    bool transparent = false;
    DecodeRows(r, form, image.get(), &transparent);
    if (transparent) notes.push_back("has transparent pixels, which the reader shows opaque");
    if (form.colourSpace == kProfileEmbedded || form.colourSpace == kProfileLinked)
        notes.push_back("carries a colour profile, which the reader does not apply");
    // Leaves out the padding, so a last row that lacks only its padding counts as complete: 9
    // bytes of a 12-byte stride are enough for 3 pixels of 24 bits.
    const size_t rowBytes = static_cast<size_t>((form.width * form.bitCount + 7) / 8);
    int64_t whole = 0;
    while (whole < form.height &&
           form.pixelOffset + static_cast<size_t>(whole) * form.stride + rowBytes <= size)
        ++whole;
    bool runs = form.compression == BI_RLE8 || form.compression == BI_RLE4;
    // Run-length rows have no fixed length in the file, so the count of whole rows says nothing
    // about them.
    if (whole < form.height && !runs)
        notes.push_back("is cut short: " + std::to_string(form.height - whole) + " of its " +
                        std::to_string(form.height) + " rows are missing or incomplete, and show black");
    return notes;
}
