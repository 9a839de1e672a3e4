// Text-screen articles: demo/textscreens/NAME.txt (UTF-8) becomes NAME.scr, 4000-byte screens of
// 80 x 25 cells (character in code page 437, then attribute).
//
// Source format, line by line:
//   @screen BG         starts a screen; BG (hex digit) fills every cell's background
//   @center TEXT       the rest of the line centred
//   {XY}               inside text: attribute from here on, X background, Y foreground (hex)
//   {{                 a literal "{"
// Every other line is one row of text. A screen takes at most 25 rows of at most 80 cells.

#include <algorithm>
#include <cstring>

#include "data/code_pages.h"
#include "demogen.h"

namespace {
// Converts each text-screen source into the raw bytes of its screens. MakeTextScreens lists the
// .txt files and hands them one by one to ConvertOne, which splits a source into lines, lets
// NewScreen open a screen and lets Cells turn a row of text into character and attribute pairs. A
// ScreenFile carries the state from line to line: the screens so far, the next free row and the
// colours in force. Cells lie row by row, character byte before attribute byte, so a Screen is
// copied to the output as it stands. Input errors go to Fail, and the code relies on that call not
// returning.
struct Screen {
    uint8_t cells[25][80][2];
};

struct ScreenFile {
    std::string name;
    std::vector<Screen> screens;
    // Next free row, 0 to 25; 25 means the screen is full, and a further line is refused before it
    // is written.
    int row = 0;
    int fillAttr = 0x07;
    int attr = 0x07;
};

// Decodes UTF-8 into code points; a malformed byte counts as itself.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for one, two or three
        // more bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = U+00E9.
        uint32_t cp = extra ? c & (0x3F >> extra) : c;
        // A sequence cut off by the end of the line falls back to its lead byte alone, so the loop
        // below stays inside the string.
        if (i + size_t(extra) >= s.size()) {
            extra = 0;
            cp = c;
        }
        for (int k = 1; k <= extra; ++k) cp = cp << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

int HexDigit(uint32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

void NewScreen(ScreenFile& f, int background) {
    f.screens.emplace_back();
    // Background 1 gives 0x17: the digit in the high four bits, foreground 7 in the low ones.
    f.fillAttr = (background << 4) | 0x07;
    f.attr = f.fillAttr;
    for (auto& row : f.screens.back().cells) {
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = uint8_t(f.fillAttr);
        }
    }
    f.row = 0;
}

// Turns one source line into cells (character codes and attributes), without placing them.
void Cells(ScreenFile& f, const std::vector<uint32_t>& text, int lineNo,
           std::vector<std::pair<uint8_t, uint8_t>>& cells) {
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            cells.push_back({'{', uint8_t(f.attr)});
            ++i;
            continue;
        }
        if (c == '{') {
            if (i + 3 >= text.size() + 0 || text[i + 3] != '}' || HexDigit(text[i + 1]) < 0 ||
                HexDigit(text[i + 2]) < 0)
                Fail("%s.txt line %d: colour code must be {XY} with two hex digits", f.name.c_str(), lineNo);
            f.attr = HexDigit(text[i + 1]) << 4 | HexDigit(text[i + 2]);
            i += 3;
            continue;
        }
        int code = c == 0 ? -1 : ScreenByteOfCodePoint(c);
        if (code < 0)
            Fail("%s.txt line %d: character U+%04X has no code page 437 form", f.name.c_str(), lineNo, c);
        cells.push_back({uint8_t(code), uint8_t(f.attr)});
    }
}

void ConvertOne(const std::string& path, const std::string& name, const OutputDirs& dirs) {
    std::string source;
    if (!ReadText(path, source)) Fail("cannot read %s", path.c_str());
    ScreenFile f;
    f.name = name;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("@screen", 0) == 0) {
            int bg = line.size() > 8 ? HexDigit(uint8_t(line[8])) : 0;
            if (bg < 0) Fail("%s.txt line %d: @screen takes one hex digit", name.c_str(), lineNo);
            NewScreen(f, bg);
            continue;
        }
        if (f.screens.empty()) {
            if (line.empty() && pos > source.size()) break;
            Fail("%s.txt line %d: text before the first @screen", name.c_str(), lineNo);
        }
        // A newline at the end of the file leaves one empty piece after it, which is not a row;
        // empty lines before that do take one.
        if (pos > source.size() && line.empty()) break;
        bool center = line.rfind("@center ", 0) == 0;
        std::vector<std::pair<uint8_t, uint8_t>> cells;
        // Colours do not carry over from one row to the next.
        f.attr = f.fillAttr;
        Cells(f, DecodeUtf8(center ? line.substr(8) : line), lineNo, cells);
        if (cells.size() > 80) Fail("%s.txt line %d: more than 80 characters", name.c_str(), lineNo);
        if (f.row >= 25) Fail("%s.txt line %d: more than 25 rows on a screen", name.c_str(), lineNo);
        // Centring counts cells, after the colour codes are gone: 5 cells start at column 37, and
        // the odd spare column falls on the right.
        size_t x0 = center ? (80 - cells.size()) / 2 : 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            f.screens.back().cells[f.row][x0 + i][0] = cells[i].first;
            f.screens.back().cells[f.row][x0 + i][1] = cells[i].second;
        }
        ++f.row;
    }
    if (f.screens.empty()) Fail("%s.txt has no screen", name.c_str());
    Bytes out;
    for (const Screen& s : f.screens) {
        const uint8_t* p = &s.cells[0][0][0];
        out.insert(out.end(), p, p + 4000);
    }
    if (!WriteFile(dirs.files + "/" + name + ".scr", out)) Fail("cannot write %s.scr", name.c_str());
}
}  // namespace

void MakeTextScreens(const OutputDirs& dirs) {
    std::string folder = dirs.source + "/textscreens";
    for (const std::string& n : FolderEntries(folder)) {
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0)
            ConvertOne(folder + "/" + n, n.substr(0, n.size() - 4), dirs);
    }
}
