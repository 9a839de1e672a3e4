/*
 * Turns text with tabs, form feeds and ANSI escape sequences into whole screens of character and
 * attribute byte pairs. MakeTextScreens settles the encoding, splits the input into characters and
 * control sequences and passes them to a Terminal, which keeps the cursor and the colours and
 * writes into the last screen of the result. Text that runs past the bottom begins a new screen
 * instead of scrolling. The Terminal writes through a pointer, so the result must outlive it, and
 * Finish comes last because it drops a trailing screen nothing was written to.
 */
#include "text_screen_source.h"

#include <algorithm>
#include <cstdio>

#include "data/code_pages.h"
#include "text/text_screen.h"

namespace {

constexpr int kColumns = TEXT_SCREEN_COLUMNS;
constexpr int kRows = TEXT_SCREEN_ROWS;
constexpr uint8_t kBlankAttribute = 0x07;

// ANSI colour numbers (red 1, green 2, blue 4) as PC attribute colours (blue 1, green 2, red 4).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Compares squared distances in RGB over the 16 attribute colours. bestDistance is -1 until the
// first colour is measured, and on a tie the lower number wins.
int NearestColour(int r, int g, int b) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        uint32_t c = TextAttributeColor(i);
        long dr = long(c >> 16 & 0xFF) - r, dg = long(c >> 8 & 0xFF) - g, db = long(c & 0xFF) - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// One of xterm's 256 colours as a PC colour.
int PaletteColour(int n) {
    if (n < 8) return kAnsiToPc[n];
    if (n < 16) return kAnsiToPc[n - 8] | 8;
    // 16 to 231 form a cube of 6 x 6 x 6 colours. For 208, n becomes 192, which splits into 5, 2
    // and 0: red 255, green 135, blue 0.
    if (n < 232) {
        static const int levels[6] = {0, 95, 135, 175, 215, 255};
        n -= 16;
        return NearestColour(levels[n / 36], levels[n / 6 % 6], levels[n % 6]);
    }
    // The last 24 are greys in steps of 10, from 8 for 232 to 238 for 255.
    int grey = 8 + 10 * (n - 232);
    return NearestColour(grey, grey, grey);
}

// Bold, blink and reverse are kept apart from the colours, so that switching one off brings the
// plain colour back.
struct Pen {
    int foreground = 7;  // 0..15 before bold
    int background = 0;  // 0..15 before blink
    bool bold = false, blink = false, reverse = false;

    uint8_t Attribute() const {
        // Bold and blink add 8 only to colours below 8; brighter ones stay. Foreground 4 in bold
        // on background 1 gives 0x1C. Reverse swaps the finished colours, so the same pen reversed
        // gives 0xC1.
        int fg = foreground < 8 && bold ? foreground | 8 : foreground;
        int bg = background < 8 && blink ? background | 8 : background;
        if (reverse) std::swap(fg, bg);
        return uint8_t(bg << 4 | fg);
    }
};

// The cursor belongs to the newest screen, the last TEXT_SCREEN_BYTES of the result; earlier
// screens are not touched again. The constructor opens the first screen, so one exists before any
// character arrives.
class Terminal {
  public:
    explicit Terminal(TextScreenResult* out) : out_(out) { NewScreen(); }

    void Put(uint8_t character) {
        // A character in the last column leaves the cursor there, and the wrap waits for the next
        // character. A row filled exactly and then ended by a line feed therefore moves down one
        // row, not two.
        if (pendingWrap_) {
            pendingWrap_ = false;
            NextRow();
        }
        uint8_t* cell = Cell(row_, column_);
        cell[0] = character;
        cell[1] = pen_.Attribute();
        written_ = true;
        if (column_ == kColumns - 1) {
            pendingWrap_ = true;
        } else {
            ++column_;
        }
    }
    void LineFeed() {
        pendingWrap_ = false;
        NextRow();
    }
    void Tab() {
        pendingWrap_ = false;
        // Moves to the next multiple of 8: columns 0 to 7 go to 8. It stops at the last column,
        // never wraps and writes no cells.
        column_ = std::min(kColumns - 1, (column_ / 8 + 1) * 8);
    }
    void FormFeed() {
        // On a screen with nothing written it does nothing, so form feeds in a row give no blank
        // screens.
        if (written_) NewScreen();
    }
    void Escape(char final, const std::vector<int>& p) {
        // A missing or zero parameter takes the default, so ESC[A and ESC[0A both move up one row.
        auto arg = [&](size_t i, int def) { return i < p.size() && p[i] > 0 ? p[i] : def; };
        // Only a colour change keeps a waiting wrap; any other sequence cancels it.
        pendingWrap_ = final == 'm' && pendingWrap_;
        switch (final) {
            case 'm':
                Sgr(p);
                break;
            case 'A':
                row_ = std::max(0, row_ - arg(0, 1));
                break;
            case 'B':
                row_ = std::min(kRows - 1, row_ + arg(0, 1));
                break;
            case 'C':
                column_ = std::min(kColumns - 1, column_ + arg(0, 1));
                break;
            case 'D':
                column_ = std::max(0, column_ - arg(0, 1));
                break;
            case 'H':
            case 'f':
                // Positions count from 1 in the sequence and from 0 here: ESC[5;10H goes to row 4,
                // column 9. Positions outside the screen are clamped to its edge.
                row_ = std::clamp(arg(0, 1) - 1, 0, kRows - 1);
                column_ = std::clamp(arg(1, 1) - 1, 0, kColumns - 1);
                break;
            case 'J':
                // Clearing begins a new screen and keeps the old one in the result. FormFeed
                // leaves the cursor alone on an unwritten screen, so it is sent home here.
                if (!p.empty() && p[0] == 2) {
                    FormFeed();
                    row_ = column_ = 0;
                }
                break;
            case 'K': {
                int mode = p.empty() ? 0 : p[0];
                // Mode 0 clears from the cursor to the end of the row, mode 1 from the start
                // through the cursor, and mode 2 the whole row. The blanks take the current
                // colours and count as written, so a screen of coloured bars alone is kept.
                int from = mode == 0 ? column_ : 0, to = mode == 1 ? column_ : kColumns - 1;
                for (int c = from; c <= to; ++c) {
                    uint8_t* cell = Cell(row_, c);
                    cell[0] = ' ';
                    cell[1] = pen_.Attribute();
                }
                written_ = true;
                break;
            }
            case 's':
                // Only the place is saved, not the screen: restored after a new screen has begun,
                // it means the same place there.
                saved_ = {row_, column_};
                break;
            case 'u':
                row_ = saved_.first;
                column_ = saved_.second;
                break;
            default:
                break;
        }
    }

    // A screen begun at the very end (by a last form feed or row) holds nothing: dropped.
    void Finish() {
        // The size test keeps the only screen, so empty text still gives one blank screen.
        if (!written_ && out_->bytes.size() > size_t(TEXT_SCREEN_BYTES))
            out_->bytes.resize(out_->bytes.size() - TEXT_SCREEN_BYTES);
    }

  private:
    void Sgr(const std::vector<int>& p) {
        // ESC[m without parameters is a full reset, the same as a 0.
        if (p.empty()) pen_ = Pen{};
        for (size_t i = 0; i < p.size(); ++i) {
            int v = p[i];
            if (v == 0)
                pen_ = Pen{};
            else if (v == 1)
                pen_.bold = true;
            else if (v == 22)
                pen_.bold = false;
            else if (v == 5 || v == 6)
                pen_.blink = true;
            else if (v == 25)
                pen_.blink = false;
            else if (v == 7)
                pen_.reverse = true;
            else if (v == 27)
                pen_.reverse = false;
            else if (v >= 30 && v <= 37)
                pen_.foreground = kAnsiToPc[v - 30];
            else if (v == 39)
                pen_.foreground = 7;
            else if (v >= 40 && v <= 47)
                pen_.background = kAnsiToPc[v - 40];
            else if (v == 49)
                pen_.background = 0;
            else if (v >= 90 && v <= 97)
                pen_.foreground = kAnsiToPc[v - 90] | 8;
            else if (v >= 100 && v <= 107)
                pen_.background = kAnsiToPc[v - 100] | 8;
            else if ((v == 38 || v == 48) && i + 1 < p.size()) {
                // The colour's own parameters are stepped over so that they are not read as codes.
                // In 38;5;208;1 the index moves on to 208 and the loop then reaches 1, bold;
                // otherwise the 5 would switch on blink.
                int colour = -1;
                if (p[i + 1] == 5 && i + 2 < p.size()) {
                    colour = PaletteColour(std::clamp(p[i + 2], 0, 255));
                    i += 2;
                } else if (p[i + 1] == 2 && i + 4 < p.size()) {
                    colour = NearestColour(std::clamp(p[i + 2], 0, 255), std::clamp(p[i + 3], 0, 255),
                                           std::clamp(p[i + 4], 0, 255));
                    i += 4;
                } else {
                    break;  // a form this reader does not know: the rest cannot be parsed
                }
                (v == 38 ? pen_.foreground : pen_.background) = colour;
            }
        }
    }
    void NextRow() {
        column_ = 0;
        if (++row_ == kRows) NewScreen();
    }
    // Colours and the saved position carry over to the new screen. Growing the result may move its
    // bytes, so a pointer from Cell must not be kept across this call.
    void NewScreen() {
        size_t start = out_->bytes.size();
        out_->bytes.resize(start + TEXT_SCREEN_BYTES);
        for (size_t i = start; i < out_->bytes.size(); i += 2) {
            out_->bytes[i] = ' ';
            out_->bytes[i + 1] = kBlankAttribute;
        }
        row_ = column_ = 0;
        written_ = pendingWrap_ = false;
    }
    uint8_t* Cell(int row, int column) {
        return &out_->bytes[out_->bytes.size() - TEXT_SCREEN_BYTES + size_t(row * kColumns + column) * 2];
    }

    TextScreenResult* out_;
    Pen pen_;
    int row_ = 0, column_ = 0;
    bool written_ = false, pendingWrap_ = false;
    std::pair<int, int> saved_{0, 0};
};

}  // namespace

TextScreenResult MakeTextScreens(const std::string& text, TextEncoding encoding) {
    TextScreenResult result;
    std::vector<uint32_t> chars;
    bool validUtf8 = DecodeUtf8(text, &chars);
    if (encoding == TextEncoding::Utf8 && !validUtf8) {
        result.warnings.push_back("the text is not valid UTF-8: read as code page 437");
    }
    // When detecting, text counts as UTF-8 only if it is valid and has a character beyond ASCII.
    // Pure ASCII is handled as single bytes.
    result.utf8 =
        validUtf8 && (encoding == TextEncoding::Utf8 ||
                      (encoding == TextEncoding::Detect &&
                       std::any_of(chars.begin(), chars.end(), [](uint32_t c) { return c >= 0x80; })));
    if (!result.utf8) {
        chars.clear();
        // The cast keeps bytes from 0x80 up from being sign-extended into huge values.
        for (char c : text) chars.push_back(uint8_t(c));
    }
    if (result.utf8 && !chars.empty() && chars[0] == 0xFEFF) chars.erase(chars.begin());

    Terminal term(&result);
    // These count characters of the source for the warnings and are separate from the cursor: a
    // tab adds 1 here however far it moves.
    int line = 1, column = 1;
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t c = chars[i];
        // The DOS end-of-file character: whatever follows it is ignored.
        if (c == 0x1A) break;
        if (c == '\n') {
            term.LineFeed();
            ++line;
            column = 1;
            continue;
        }
        // Ignoring it makes CR LF a single line break; a CR alone does not return the cursor to
        // the start of the row.
        if (c == '\r') continue;
        if (c == '\t') {
            term.Tab();
            ++column;
            continue;
        }
        if (c == 0x0C) {
            term.FormFeed();
            continue;
        }
        if (c == 0x1B) {
            if (i + 1 < chars.size() && chars[i + 1] == '[') {
                std::vector<int> params;
                // -1 means no digit yet: "1;;3" gives 1, 0, 3, and a bare "m" gives an empty list,
                // which Sgr takes as a reset.
                int value = -1;
                size_t j = i + 2;
                for (; j < chars.size(); ++j) {
                    uint32_t d = chars[j];
                    if (d >= '0' && d <= '9') {
                        // The cap keeps a long run of digits from overflowing int.
                        value = std::min(std::max(value, 0) * 10 + int(d - '0'), 100000);
                    } else if (d == ';') {
                        params.push_back(std::max(value, 0));
                        value = -1;
                    } else if (d >= 0x40 && d <= 0x7E) {
                        break;
                    }  // '?' and other intermediates are passed over
                }
                if (value >= 0) params.push_back(value);
                // A sequence cut off by the end of the text has no final letter and is dropped.
                if (j < chars.size()) term.Escape(char(chars[j]), params);
                column += int(j - i) + 1;
                i = j;
            } else {
                ++i;  // a two-character escape
                column += 2;
            }
            continue;
        }
        int cell = result.utf8 ? ScreenByteOfCodePoint(c) : int(c);
        // Only UTF-8 text can get here, since a single byte is its own cell value. The '?' keeps
        // the characters after it in their columns.
        if (cell < 0) {
            char message[120];
            std::snprintf(message, sizeof message,
                          "line %d, column %d: U+%04X has no cell in code page 437; written as '?'", line,
                          column, unsigned(c));
            result.warnings.push_back(message);
            cell = '?';
        }
        term.Put(uint8_t(cell));
        ++column;
    }
    term.Finish();
    return result;
}
