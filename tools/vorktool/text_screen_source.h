// Turning a text with ANSI escapes (as terminal art and DOS .ANS files are written) into
// the reader's text screens: 80 x 25 cells of code page 437 character and attribute.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TextEncoding { Detect, Cp437, Utf8 };

struct TextScreenResult {
    std::vector<uint8_t> bytes;         // whole screens of 4000 bytes
    std::vector<std::string> warnings;  // "line L, column C: ..." for what has no cell
    bool utf8 = false;                  // the text was read as UTF-8
};

// Characters: code page 437 bytes, or UTF-8 (Detect takes UTF-8 when the text is valid
// UTF-8 with at least one character beyond ASCII). Line feeds end a row (carriage returns
// are dropped), tabs go to the next multiple of 8, a form feed or "ESC[2J" on a screen that
// holds text starts the next screen, row 26 starts one too, and byte 0x1A ends the text (a
// SAUCE record may follow). A character in column 80 wraps only when another follows on the
// same line. Escapes: SGR (ESC[...m: 0 reset, 1/22 bright, 5/25 blink as a bright
// background, 7/27 reverse, 30-37/90-97 and 40-47/100-107 colours, 39/49 defaults, 38;5;N,
// 48;5;N, 38;2;R;G;B and 48;2;R;G;B to the nearest of the 16 colours) and the cursor
// (A, B, C, D, H, f, K, s, u); other escapes are skipped.
TextScreenResult MakeTextScreens(const std::string& text, TextEncoding encoding);
