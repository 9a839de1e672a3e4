// The picker in the reader's colours: the menu's dark blue tiles on a darker ground, the
// selected one in the menu's highlight with a light frame, names in Verdana.
#include <algorithm>
#include <string>

#include "app/issue_picker.h"
#include "data/code_pages.h"
#include "text/font.h"

namespace {

// Colours are 0xRRGGBB: Fill stores the value in the pixel as it stands, while Style splits it
// into three bytes for the text engine.
constexpr uint32_t kGround = 0x0A121C;
constexpr uint32_t kTile = 0x14283C;      // the menu's colour
constexpr uint32_t kSelected = 0x3C4650;  // the menu's highlight
constexpr uint32_t kFrame = 0xA0B4C8;
constexpr uint32_t kPlaceholder = 0x1E1E1E;
constexpr uint32_t kText = 0xE6EBF0;
constexpr uint32_t kDimText = 0x8C98A4;
constexpr uint32_t kNoticeText = 0xF0C878;

// Borrows the caller's pixels, which must already hold kPickerWidth x kPickerHeight values, and
// never resizes them, so the pointer given to SetTextTarget stays good while tiles are drawn.
struct Canvas {
    std::vector<uint32_t>& pixels;

    void Fill(int x, int y, int w, int h, uint32_t colour) {
        // The rectangle is cut to the window before the loops, so they need no test per pixel: x =
        // -5 with w = 10 paints columns 0 to 4. A rectangle wholly outside leaves the loops empty.
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, kPickerWidth), y1 = std::min(y + h, kPickerHeight);
        for (int row = y0; row < y1; ++row)
            for (int column = x0; column < x1; ++column) pixels[row * kPickerWidth + column] = colour;
    }
    void Frame(int x, int y, int w, int h, uint32_t colour) {
        Fill(x, y, w, 1, colour);
        Fill(x, y + h - 1, w, 1, colour);
        Fill(x, y, 1, h, colour);
        Fill(x + w - 1, y, 1, h, colour);
    }
    void Picture(const ImageData& picture, int x, int y) {
        for (int row = 0; row < picture.height; ++row)
            for (int column = 0; column < picture.width; ++column) {
                const int px = x + column, py = y + row;
                // Copies one to one, without scaling or blending; pixels that fall outside the
                // window are skipped one by one.
                if (px >= 0 && py >= 0 && px < kPickerWidth && py < kPickerHeight)
                    pixels[py * kPickerWidth + px] = picture.pixels[row * picture.width + column];
            }
    }
};

// The text engine sets Windows-1252 bytes; a name from the file system is UTF-8.
std::string ReaderText(const std::string& text) {
    std::string out;
    // The loop has no step of its own because NextMixedCodePoint moves i past what it read.
    for (size_t i = 0; i < text.size();) {
        const int byte = ByteOfCodePoint(NextMixedCodePoint(text, &i));
        // A code point without a byte becomes '?'. Zero does too, as it would end the text early
        // once it is passed on through c_str().
        out += byte > 0 ? static_cast<char>(byte) : '?';
    }
    return out;
}

// The style stays set in the text engine until the next call, and TextWidth measures in it. So it
// has to be set before Fitted or WriteCentred is used.
void Style(int size, int bold, uint32_t colour) {
    SetTextSize(size);
    SelectFont("verdana", bold, 0, 0);
    SetTextColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

// The text cut with "..." to fit width pixels in the style set.
std::string Fitted(std::string text, int width) {
    // Expects text that has been through ReaderText: with one byte to a character, dropping the
    // last byte never splits a letter.
    if (TextWidth(text.c_str()) <= width) return text;
    while (!text.empty() && TextWidth((text + "...").c_str()) > width) text.pop_back();
    // When not even one letter fits, the dots are returned alone, even if they are wider than
    // width.
    return text + "...";
}

void WriteCentred(const std::string& text, int centreX, int baseline) {
    Write(text.c_str(), centreX - TextWidth(text.c_str()) / 2, baseline);
}

void DrawTile(Canvas& canvas, const IssuePicker& picker, int index) {
    int x, y, w, h;
    // Entries scrolled out of view end here; x, y, w and h are used only after a nonzero result.
    if (!IssuePickerTile(picker, index, &x, &y, &w, &h)) return;
    const bool selected = index == picker.selected;
    canvas.Fill(x, y, w, h, selected ? kSelected : kTile);
    if (selected) canvas.Frame(x, y, w, h, kFrame);
    const PickerEntry& entry = picker.entries[index];
    const int boxX = x + (w - kThumbnailWidth) / 2, boxY = y + 10;
    if (entry.thumbnail.width > 0) {
        // Black fills what the thumbnail leaves free in its box: one of 160x90 is centred with
        // bands of 15 rows above and below.
        canvas.Fill(boxX, boxY, kThumbnailWidth, kThumbnailHeight, 0);
        canvas.Picture(entry.thumbnail, boxX + (kThumbnailWidth - entry.thumbnail.width) / 2,
                       boxY + (kThumbnailHeight - entry.thumbnail.height) / 2);
    } else {
        // No title picture: the name's first letter stands for it.
        canvas.Fill(boxX, boxY, kThumbnailWidth, kThumbnailHeight, kPlaceholder);
        Style(48, 1, kDimText);
        // Converted before the cut, so that one byte is one whole letter even where the UTF-8 name
        // starts with a longer sequence.
        const std::string name = ReaderText(entry.issue.name);
        WriteCentred(name.empty() ? "?" : name.substr(0, 1), boxX + kThumbnailWidth / 2, boxY + 78);
    }
    // Set before the name is fitted, since the selected tile's bold letters take more room and may
    // need an earlier cut. The width passed below, w - 12, leaves 6 pixels free on either side.
    Style(12, selected ? 1 : 0, selected ? kText : kDimText);
    WriteCentred(Fitted(ReaderText(entry.issue.name), w - 12), x + w / 2, y + h - 12);
}

// Small triangles that say more issues lie above or below.
void DrawMoreMark(Canvas& canvas, int centreX, int y, bool up) {
    // Six rows, each two pixels wider or narrower than the last: pointing up they are 1, 3, 5, 7,
    // 9 and 11 pixels wide, pointing down the reverse.
    for (int i = 0; i < 6; ++i)
        canvas.Fill(centreX - (up ? i : 5 - i), y + i, 2 * (up ? i : 5 - i) + 1, 1, kDimText);
}

}  // namespace

void DrawIssuePicker(const IssuePicker& picker, std::vector<uint32_t>& pixels) {
    // Sizes the buffer and wipes the previous picture. It must come before SetTextTarget, because
    // assign may move the pixels to new memory.
    pixels.assign(static_cast<size_t>(kPickerWidth) * kPickerHeight, kGround);
    Canvas canvas{pixels};
    SetTextTarget(pixels.data(), kPickerWidth, kPickerHeight);
    Style(20, 1, kText);
    Write("Vork", 20, 38);
    // Measured while the title's large bold style is still set; after the next Style call the
    // width would come out wrong and the hint would be misplaced.
    const int afterTitle = 20 + TextWidth("Vork") + 16;
    Style(12, 0, kDimText);
    const std::string count = std::to_string(picker.entries.size()) + " issues";
    Write("Choose an issue: Enter or a click reads it", afterTitle, 37);
    Write(count.c_str(), kPickerWidth - 20 - TextWidth(count.c_str()), 37);
    for (int i = 0; i < static_cast<int>(picker.entries.size()); ++i) DrawTile(canvas, picker, i);
    // Rounded up so that a part-filled last row counts: 7 entries in 3 columns give (7 + 2) / 3 =
    // 3 rows. With firstRow at 0 and 2 rows in view, the lower mark is then drawn.
    const int rows = (static_cast<int>(picker.entries.size()) + kPickerColumns - 1) / kPickerColumns;
    if (picker.firstRow > 0) DrawMoreMark(canvas, kPickerWidth / 2, 49, true);
    if (picker.firstRow + kPickerRows < rows) DrawMoreMark(canvas, kPickerWidth / 2, 418, false);
    canvas.Fill(0, 432, kPickerWidth, 1, kTile);
    if (!picker.notice.empty()) {
        Style(12, 0, kNoticeText);
        // The notice may carry a long path, so it is converted and then cut to leave 20 pixels at
        // both edges.
        Write(Fitted(ReaderText(picker.notice), kPickerWidth - 40).c_str(), 20, 452);
    }
    Style(12, 0, kDimText);
    Write("Drop an issue's folder or zip here, or start vork with its path", 20, 470);
}
