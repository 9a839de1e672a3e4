/*
 * Turns the bytes of a console font into the 256 fixed cells of dos.fnt. ReadConsoleFont unpacks
 * gzip if needed, picks a reader by the leading bytes, and the reader fills a ConsoleFont whose
 * glyphs and characters run side by side, one character list per glyph. MakeDosFont then looks up
 * a glyph for each code page 437 byte, measures the ink of the letters, cuts the cells to it with
 * Window, joins what is still too wide or tall with JoinColumns and packs the pixels into row
 * bytes. A reader that fails may leave the font partly filled, so a false result must be heeded.
 */
#include "console_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "data/code_pages.h"
#include "text/text_screen.h"

namespace {

// The notes of MakeDosFont spell these sizes out as 6 and 14, and it packs each row into one byte,
// so a width above 8 would not fit.
constexpr int kCellWidth = DOS_GLYPH_WIDTH;
constexpr int kCellHeight = DOS_GLYPH_HEIGHT;
// 16 MiB. The limit is tested after each block, so the output can pass it by up to one buffer
// before Gunzip gives up.
constexpr size_t kMaxUnpacked = 16 << 20;

// Inflates one gzip stream, appending to out, and succeeds only when zlib reports the stream's
// end. Bytes after that end are ignored; on failure out keeps what was unpacked so far.
bool Gunzip(const std::vector<unsigned char>& in, std::vector<unsigned char>* out) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    unsigned char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out->insert(out->end(), buffer, buffer + (sizeof buffer - z.avail_out));
        // Any status but Z_OK ends the loop, and only Z_STREAM_END counts as success, so this
        // turns an oversized file into a failure.
        if (out->size() > kMaxUnpacked) status = Z_MEM_ERROR;
        // Room left in the buffer with no input left means that nothing more can come. A full
        // buffer is no such sign: zlib may still hold output, so the loop goes round again.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_DATA_ERROR;  // cut short
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

// Little-endian, with no bounds check: the caller must know that four bytes exist from at.
uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// count glyphs of rowBytes x height from offset, bit 7 of each row byte the leftmost pixel.
bool ReadBitmaps(const std::vector<unsigned char>& b, size_t offset, size_t count, int width, int height,
                 ConsoleFont* font) {
    // Rows are padded to whole bytes: 12 pixels take 2 bytes, so a 12 x 24 glyph takes 48. Width
    // and height must not be 0, since size is a divisor below.
    size_t rowBytes = size_t(width + 7) / 8, size = rowBytes * size_t(height);
    // Testing offset first keeps the subtraction from wrapping, and dividing instead of
    // multiplying keeps a huge count from overflowing.
    if (offset > b.size() || count > (b.size() - offset) / size) return false;
    font->width = width;
    font->height = height;
    for (size_t g = 0; g < count; ++g) {
        std::vector<uint8_t> glyph(size_t(width) * size_t(height));
        // Pixel x is in byte x / 8 of its row, at bit 7 - x % 8: pixel 9 is bit 6 of the second
        // byte.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                glyph[size_t(y * width + x)] =
                    b[offset + g * size + size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8) & 1;
        font->glyphs.push_back(std::move(glyph));
    }
    // One empty list for each glyph, so that the readers can index characters by glyph number
    // straight away.
    font->characters.assign(count, {});
    return true;
}

// The caller has seen to the four header bytes. Bit 0 of the mode doubles the glyphs to 512, bits
// 1 and 2 announce a Unicode table, and the width is always 8.
bool ReadPsf1(const std::vector<unsigned char>& b, ConsoleFont* font, std::string* error) {
    int mode = b[2], height = b[3];
    size_t count = (mode & 1) ? 512 : 256;
    // The height is tested first because ReadBitmaps divides by the glyph size.
    if (height == 0 || !ReadBitmaps(b, 4, count, 8, height, font)) {
        *error = "a PSF 1 font cut short";
        return false;
    }
    font->format = "PSF 1";
    if (!(mode & 6)) {
        font->byCodePage437 = true;
        return true;
    }
    // The table follows the bitmaps: 256 glyphs of 16 rows put it at 4 + 4096 = 4100. If it ends
    // early, the remaining glyphs just have no characters.
    size_t at = 4 + count * size_t(height);
    for (size_t g = 0; g < count && at + 1 < b.size(); ++g) {
        bool sequence = false;
        for (; at + 1 < b.size(); at += 2) {
            uint16_t u = uint16_t(b[at] | b[at + 1] << 8);
            // 0xFFFF closes a glyph's list. 0xFFFE opens sequences of several characters, which
            // are skipped up to that close because a glyph is looked up by a single character.
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) sequence = true;
            if (!sequence) font->characters[g].push_back(u);
        }
        at += 2;
    }
    return true;
}

bool ReadPsf2(const std::vector<unsigned char>& b, ConsoleFont* font, std::string* error) {
    // The last field read below ends at byte 32.
    if (b.size() < 32) {
        *error = "a PSF 2 font cut short";
        return false;
    }
    uint32_t header = U32(b, 8), flags = U32(b, 12), count = U32(b, 16), size = U32(b, 20),
             height = U32(b, 24), width = U32(b, 28);
    // The limits are tested before the values are narrowed to int and before ReadBitmaps divides
    // by the size. The size stored in the header must also agree with the one worked out from
    // width and height, as the table's place is reckoned from it.
    if (width == 0 || height == 0 || width > 64 || height > 64 || count == 0 || count > 65536 ||
        size != (width + 7) / 8 * height || !ReadBitmaps(b, header, count, int(width), int(height), font)) {
        *error = "a PSF 2 font with a header that does not fit its glyphs";
        return false;
    }
    font->format = "PSF 2";
    if (!(flags & 1)) {
        font->byCodePage437 = true;
        return true;
    }
    size_t at = size_t(header) + size_t(count) * size;
    // Here the table is UTF-8, with 0xFF closing a glyph and 0xFE opening a sequence; neither byte
    // occurs in UTF-8 text.
    for (size_t g = 0; g < count && at < b.size(); ++g) {
        std::string utf8;
        bool sequence = false;
        // Adds the characters gathered so far to glyph g, unless they belong to a sequence or do
        // not decode. The text is cleared either way.
        auto flush = [&]() {
            std::vector<uint32_t> cps;
            if (!sequence && DecodeUtf8(utf8, &cps))
                font->characters[g].insert(font->characters[g].end(), cps.begin(), cps.end());
            utf8.clear();
        };
        for (; at < b.size() && b[at] != 0xFF; ++at) {
            if (b[at] == 0xFE) {
                // Must come before sequence is set, or the single characters in front of the first
                // sequence would be lost.
                flush();
                sequence = true;
            } else {
                utf8 += char(b[at]);
            }
        }
        flush();
        ++at;
    }
    return true;
}

// Works in two passes: the lines are first gathered into chars, then each bitmap is placed in a
// cell of the font's bounding box once box, ascent and charset are known. Unknown keywords are
// skipped.
bool ReadBdf(const std::string& text, ConsoleFont* font, std::string* error) {
    std::istringstream in(text);
    std::string line, registry, encoding;
    int boxW = 0, boxH = 0, boxX = 0, boxY = 0, ascent = -1;
    struct Char {
        long code;
        int w, h, x, y;
        std::vector<std::string> rows;
    };
    std::vector<Char> chars;
    Char current{-1, 0, 0, 0, 0, {}};
    bool bitmap = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        words >> key;
        // Leaves the old value alone when the line has no number there. The clamp also keeps the
        // later sums of sizes and offsets well inside an int.
        auto number = [&](int* out) {
            long v = 0;
            if (words >> v) *out = int(std::clamp(v, -1000L, 1000L));  // any real font is far smaller
        };
        // Tested before the keywords, so that everything up to ENDCHAR is taken as a row of hex
        // digits.
        if (bitmap) {
            if (key == "ENDCHAR") {
                bitmap = false;
                chars.push_back(current);
            } else {
                current.rows.push_back(key);
            }
        } else if (key == "FONTBOUNDINGBOX") {
            number(&boxW);
            number(&boxH);
            number(&boxX);
            number(&boxY);
        } else if (key == "FONT_ASCENT") {
            number(&ascent);
        } else if (key == "CHARSET_REGISTRY") {
            words >> registry;
            registry.erase(std::remove(registry.begin(), registry.end(), '"'), registry.end());
        } else if (key == "CHARSET_ENCODING") {
            words >> encoding;
            encoding.erase(std::remove(encoding.begin(), encoding.end(), '"'), encoding.end());
        } else if (key == "STARTCHAR") {
            // A glyph without a BBX line of its own gets the font's box, so FONTBOUNDINGBOX has to
            // come earlier in the file. Code -1 marks a glyph without an encoding, which is
            // dropped later.
            current = Char{-1, boxW, boxH, boxX, boxY, {}};
        } else if (key == "ENCODING") {
            words >> current.code;
        } else if (key == "BBX") {
            number(&current.w);
            number(&current.h);
            number(&current.x);
            number(&current.y);
        } else if (key == "BITMAP") {
            bitmap = true;
        }
    }
    if (boxW <= 0 || boxH <= 0 || boxW > 64 || boxH > 64 || chars.empty()) {
        *error = "a BDF font without FONTBOUNDINGBOX or characters";
        return false;
    }
    std::string upper;
    for (char c : registry) upper += char(std::toupper(static_cast<unsigned char>(c)));
    // A font that names no registry is taken as Unicode. Of the ISO 8859 sets only part 1 will do,
    // because its codes equal the Unicode code points.
    bool unicode = upper.empty() || upper == "ISO10646" || (upper == "ISO8859" && encoding == "1");
    bool cp437 = upper.find("437") != std::string::npos;
    if (!unicode && !cp437) {
        *error = "a BDF font of the charset " + registry + "-" + encoding +
                 ": only Unicode, Latin-1 and code page 437 fonts are read";
        return false;
    }
    // Without FONT_ASCENT the top of the box stands in: a box 16 high with offset -4 has 12 rows
    // above the baseline.
    if (ascent < 0) ascent = boxH + boxY;
    font->format = "BDF";
    font->width = boxW;
    font->height = boxH;
    font->byCodePage437 = cp437;
    for (const Char& c : chars) {
        if (c.code < 0) continue;
        std::vector<uint8_t> glyph(size_t(boxW) * size_t(boxH));
        // The glyph's box sits on the baseline at ascent rows from the top of the cell.
        int top = ascent - (c.y + c.h), left = c.x - boxX;
        // With ascent 12, a glyph 10 high at y -2 starts at row 12 - 8 = 4. Rows beyond the
        // glyph's stated height are ignored, and absent ones stay blank.
        for (size_t r = 0; r < c.rows.size() && int(r) < c.h; ++r) {
            const std::string& hex = c.rows[r];
            // Each hex digit holds four columns, highest bit leftmost: column 5 is bit 2 of the
            // second digit. A character that is no hex digit counts as 0, as std::stoi would throw
            // on it.
            for (int x = 0; x < c.w && size_t(x / 4) < hex.size(); ++x) {
                int digit = std::isxdigit(static_cast<unsigned char>(hex[size_t(x / 4)]))
                                ? std::stoi(hex.substr(size_t(x / 4), 1), nullptr, 16)
                                : 0;
                int px = left + x, py = top + int(r);
                // Ink outside the bounding box is dropped rather than written past the cell.
                if ((digit >> (3 - x % 4) & 1) && px >= 0 && px < boxW && py >= 0 && py < boxH)
                    glyph[size_t(py * boxW + px)] = 1;
            }
        }
        // Glyph and character are added together to keep the two lists in step. In a code page 437
        // font the number stored is the byte, not a Unicode character.
        font->glyphs.push_back(std::move(glyph));
        font->characters.push_back({uint32_t(c.code)});
    }
    return true;
}

// The Unicode blocks Box Drawing and Block Elements. Their glyphs take no part in measuring the
// ink or choosing columns to join.
bool IsBlockOrBox(uint32_t cp) {
    return cp >= 0x2500 && cp <= 0x259F;
}

using Bitmap = std::vector<std::vector<uint8_t>>;  // rows of pixels

// The range of `target` cells out of lo..hi (the letters' ink) that a cut keeps: the ink
// centred where it is narrower, the ink itself where it is wider.
std::pair<int, int> Window(int size, int target, int lo, int hi) {
    // The result is a start and a count. A font no larger than the cell is kept whole.
    if (size <= target) return {0, size};
    // lo above hi means that no ink was found; the middle is taken.
    if (lo > hi) return {(size - target) / 2, target};
    int extent = hi - lo + 1;
    if (extent >= target) return {lo, extent};
    // From 10 columns with ink in 2 to 5 and a target of 6, the spare 2 are split and columns 1 to
    // 6 stay. The clamp holds the cut inside the glyph when the ink is near an edge.
    return {std::clamp(lo - (target - extent) / 2, 0, size - target), target};
}

// Narrows every bitmap to target columns by joining, again and again, the two neighbouring
// columns that differ in the fewest pixels over all letters: thin strokes are kept, and all
// glyphs lose the same columns, so that they stay in line.
void JoinColumns(std::vector<Bitmap>* glyphs, const std::vector<bool>& letter, int target) {
    // Each pass removes one column. All bitmaps must have the same width and at least one row, as
    // the first one's first row stands for all.
    while (!glyphs->empty() && int((*glyphs)[0][0].size()) > target) {
        int width = int((*glyphs)[0][0].size()), best = 0;
        long bestCost = -1;
        for (int c = 0; c + 1 < width; ++c) {
            long cost = 0;
            for (size_t g = 0; g < glyphs->size(); ++g)
                if (letter[g])
                    for (const auto& row : (*glyphs)[g]) cost += row[size_t(c)] != row[size_t(c + 1)];
            // Strictly less, so the leftmost pair wins a tie.
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = c;
            }
        }
        for (Bitmap& b : *glyphs)
            for (auto& row : b) {
                // The joined column has ink wherever either one had it.
                row[size_t(best)] |= row[size_t(best + 1)];
                row.erase(row.begin() + best + 1);
            }
    }
}

// Lets JoinColumns work on rows too. The rows must be equally long, as the first one sets the
// size.
Bitmap Transposed(const Bitmap& b) {
    Bitmap t(b.empty() ? 0 : b[0].size(), std::vector<uint8_t>(b.size()));
    for (size_t y = 0; y < b.size(); ++y)
        for (size_t x = 0; x < b[y].size(); ++x) t[x][y] = b[y][x];
    return t;
}

}  // namespace

bool ReadConsoleFont(const std::vector<unsigned char>& raw, ConsoleFont* font, std::string* error) {
    std::vector<unsigned char> unpacked;
    const std::vector<unsigned char>* b = &raw;
    if (raw.size() >= 2 && raw[0] == 0x1F && raw[1] == 0x8B) {
        if (!Gunzip(raw, &unpacked)) {
            *error = "a gzipped file that does not unpack";
            return false;
        }
        b = &unpacked;
    }
    *font = ConsoleFont{};
    // The length test covers the mode and height bytes that ReadPsf1 reads unchecked.
    if (b->size() >= 4 && (*b)[0] == 0x36 && (*b)[1] == 0x04) return ReadPsf1(*b, font, error);
    if (b->size() >= 4 && U32(*b, 0) == 0x864AB572) return ReadPsf2(*b, font, error);
    std::string text(b->begin(), b->end());
    if (text.rfind("STARTFONT", 0) == 0) return ReadBdf(text, font, error);
    *error = "not a PSF 1, PSF 2 or BDF font";
    return false;
}

std::vector<unsigned char> MakeDosFont(const ConsoleFont& font, std::vector<uint32_t>* missing,
                                       std::vector<std::string>* notes) {
    // Which glyph shows each byte of code page 437.
    std::map<uint32_t, size_t> byCharacter;
    // emplace keeps the first entry, so the earliest glyph wins where several show the same
    // character.
    for (size_t g = 0; g < font.characters.size(); ++g)
        for (uint32_t cp : font.characters[g]) byCharacter.emplace(cp, g);
    std::vector<long> glyphOf(256, -1);
    // Byte 0 is left out: its cell stays blank and it is not reported as missing.
    for (int code = 1; code < 256; ++code) {
        uint32_t cp = CodePointOfScreenByte(uint8_t(code));
        // Glyph n of such a PSF font is byte n. BDF glyphs stand in file order instead, so they
        // are found through their stored codes below.
        if (font.byCodePage437 && font.format != "BDF") {
            if (size_t(code) < font.glyphs.size()) glyphOf[size_t(code)] = code;
            continue;
        }
        auto found = byCharacter.find(font.byCodePage437 ? uint32_t(code) : cp);
        // A font without a no-break space lends its ordinary space.
        if (found == byCharacter.end() && cp == 0x00A0) found = byCharacter.find(0x20);
        if (found != byCharacter.end()) {
            glyphOf[size_t(code)] = long(found->second);
        } else {
            missing->push_back(cp);
        }
    }

    // The ink of the letters (not of the box and block characters, which fill the cell).
    int left = font.width, right = -1, top = font.height, bottom = -1;
    // The bounds start out crossed, so that a font without ink reaches Window with lo above hi.
    for (int code = 1; code < 256; ++code) {
        if (glyphOf[size_t(code)] < 0 || IsBlockOrBox(CodePointOfScreenByte(uint8_t(code)))) continue;
        const auto& g = font.glyphs[size_t(glyphOf[size_t(code)])];
        for (int y = 0; y < font.height; ++y)
            for (int x = 0; x < font.width; ++x)
                if (g[size_t(y * font.width + x)]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    }
    // The count may still exceed the cell when the ink itself is wider; JoinColumns takes off the
    // rest.
    auto [x0, width] = Window(font.width, kCellWidth, left, right);
    auto [y0, height] = Window(font.height, kCellHeight, top, bottom);
    std::vector<Bitmap> cells(256);
    std::vector<bool> letter(256, false);
    // Bytes without a glyph get a blank cell of the same size, which JoinColumns relies on.
    for (int code = 0; code < 256; ++code) {
        Bitmap& b = cells[size_t(code)];
        b.assign(size_t(height), std::vector<uint8_t>(size_t(width), 0));
        long g = glyphOf[size_t(code)];
        if (g < 0) continue;
        letter[size_t(code)] = !IsBlockOrBox(CodePointOfScreenByte(uint8_t(code)));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                b[size_t(y)][size_t(x)] = font.glyphs[size_t(g)][size_t((y0 + y) * font.width + x0 + x)];
    }
    JoinColumns(&cells, letter, kCellWidth);
    // Turned so that rows become columns, joined down to the cell height, then turned back.
    for (Bitmap& b : cells) b = Transposed(b);
    JoinColumns(&cells, letter, kCellHeight);  // the rows, as columns of the turned glyphs
    for (Bitmap& b : cells) b = Transposed(b);

    char note[160];
    // For an 8 x 16 font with ink 7 columns wide and 13 rows high, this says narrowed across and
    // the 14 rows with ink down.
    std::snprintf(note, sizeof note, "glyphs of %d x %d: %s across, %s down", font.width, font.height,
                  font.width <= kCellWidth ? "as they are"
                  : width > kCellWidth     ? "narrowed to 6 by joining like columns"
                                           : "the 6 columns with ink",
                  font.height <= kCellHeight ? "as they are"
                  : height > kCellHeight     ? "lowered to 14 by joining like rows"
                                             : "the 14 rows with ink");
    notes->push_back(note);

    std::vector<unsigned char> out = {'V', 'O', 'R', 'K', 'F', 'N', 'T', '1'};
    for (int code = 0; code < 256; ++code) {
        const Bitmap& b = cells[size_t(code)];
        bool box = glyphOf[size_t(code)] >= 0 && !letter[size_t(code)];
        int h = int(b.size()), w = h ? int(b[0].size()) : 0;
        uint8_t rows[kCellHeight] = {};
        for (int y = 0; y < kCellHeight && w > 0; ++y) {
            // Box lines run on to the cell's edges where the font's cell is smaller.
            int sy = y < h ? y : box ? h - 1 : -1;
            if (sy < 0) continue;
            for (int x = 0; x < kCellWidth; ++x) {
                // In a font 5 columns wide, column 5 of a box character repeats column 4, while a
                // letter leaves it blank.
                int sx = x < w ? x : box ? w - 1 : -1;
                // Column 0 is bit 7 (0x80) and column 5 is bit 2 (0x04).
                if (sx >= 0 && b[size_t(sy)][size_t(sx)]) rows[y] |= uint8_t(0x80 >> x);
            }
        }
        out.insert(out.end(), rows, rows + kCellHeight);
    }
    return out;
}
