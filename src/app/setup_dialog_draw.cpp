// The dialog's classic desktop look: a grey face, etched group boxes, sunken radio
// buttons and check boxes, raised push buttons with the default one framed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/setup_dialog.h"
#include "text/font.h"

namespace {

// Colours are 0xRRGGBB; the face splits into 212, 208 and 200.
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWindowBack = 0xFFFFFF;
constexpr int kTextSize = 8;

// Draws into the caller's pixels, stored row by row, and clips at the edges. It holds a reference,
// so the vector must outlive it and keep width * height entries.
struct Canvas {
    std::vector<uint32_t>& pixels;
    int width, height;

    void Fill(int x, int y, int w, int h, uint32_t colour) {
        int x0 = std::max(x, 0), y0 = std::max(y, 0);
        // With a width of 0 or less, x1 falls at or before x0; the std::max below then makes the
        // range empty instead of reversed.
        int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
        for (int row = y0; row < y1; ++row)
            std::fill(pixels.begin() + row * width + x0, pixels.begin() + row * width + std::max(x0, x1),
                      colour);
    }
    void Dot(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = colour;
    }
    void HLine(int x, int y, int w, uint32_t colour) { Fill(x, y, w, 1, colour); }
    void VLine(int x, int y, int h, uint32_t colour) { Fill(x, y, 1, h, colour); }
    // Two-tone frame: top and left in one colour, bottom and right in the other.
    void Frame(int x, int y, int w, int h, uint32_t topLeft, uint32_t bottomRight) {
        // The top and left lines stop one pixel short, which leaves the top right and bottom left
        // corners to the second colour.
        HLine(x, y, w - 1, topLeft);
        VLine(x, y, h - 1, topLeft);
        HLine(x, y + h - 1, w, bottomRight);
        VLine(x + w - 1, y, h, bottomRight);
    }
};

int TextColourR(uint32_t c) {
    return (c >> 16) & 0xFF;
}
int TextColourG(uint32_t c) {
    return (c >> 8) & 0xFF;
}
int TextColourB(uint32_t c) {
    return c & 0xFF;
}

// Text with its top-left corner at (x, y); greyed text gets the etched white shadow.
void Label(Canvas& canvas, const char* text, int x, int y, bool enabled) {
    // Target, size and font are set for every label, so a label does not depend on what the text
    // engine was used for before.
    SetTextTarget(canvas.pixels.data(), canvas.width, canvas.height);
    SetTextSize(kTextSize);
    SelectFont("verdana", 0, 0, 0);
    // Write is given the baseline, which lies ten pixels below the top that callers pass.
    int baseline = y + 10;
    if (!enabled) {
        // The white copy goes first, one pixel right and down; drawn second, it would cover parts
        // of the grey text.
        SetTextColor(TextColourR(kLight), TextColourG(kLight), TextColourB(kLight));
        Write(text, x + 1, baseline + 1);
        SetTextColor(TextColourR(kShadow), TextColourG(kShadow), TextColourB(kShadow));
    } else {
        SetTextColor(0, 0, 0);
    }
    Write(text, x, baseline);
}

// Must use the same size and font as Label, or centred texts and the gap in the group frame would
// not fit.
int LabelWidth(const char* text) {
    SetTextSize(kTextSize);
    SelectFont("verdana", 0, 0, 0);
    return TextWidth(text);
}

void DrawGroupBox(Canvas& c, const SetupControl& ctl) {
    int x = DluToPixelX(ctl.x), y = DluToPixelY(ctl.y);
    int w = DluToPixelX(ctl.width), h = DluToPixelY(ctl.height);
    // The frame starts six pixels down so that its top line runs behind the caption. A dark frame
    // and a light one shifted by a pixel give the etched line, and together they end at the
    // control's height: 6 + 1 + (h - 7) = h.
    int top = y + 6;
    c.Frame(x, top, w - 1, h - 7, kShadow, kShadow);
    c.Frame(x + 1, top + 1, w - 1, h - 7, kLight, kLight);
    int tw = LabelWidth(ctl.text);
    // Wipes the frame line behind the caption with two pixels to spare on either side, so it must
    // come after the frames and before the text.
    c.Fill(x + 6, y, tw + 4, 13, kFace);
    Label(c, ctl.text, x + 8, y - 1, true);
}

void DrawPushButton(Canvas& c, const SetupControl& ctl, bool pressed, bool isDefault) {
    int x = DluToPixelX(ctl.x), y = DluToPixelY(ctl.y);
    int w = DluToPixelX(ctl.width), h = DluToPixelY(ctl.height);
    if (isDefault) {
        c.Frame(x, y, w, h, kBlack, kBlack);
        // The black frame takes one pixel from each side, and the button is then drawn inside what
        // is left.
        ++x, ++y, w -= 2, h -= 2;
    }
    if (pressed) {
        c.Frame(x, y, w, h, kShadow, kShadow);
    } else {
        c.Frame(x, y, w, h, kLight, kDark);
        c.Frame(x + 1, y + 1, w - 2, h - 2, kFace, kShadow);
    }
    int tw = LabelWidth(ctl.text);
    // A pressed button shows its text one pixel further right and down.
    int off = pressed ? 1 : 0;
    Label(c, ctl.text, x + (w - tw) / 2 + off, y + (h - 14) / 2 + off, true);
}

void DrawRadio(Canvas& c, int x, int y, bool checked, bool enabled) {
    // A 12 x 12 sunken circle drawn from its rows.
    static const char* const rows[12] = {
        "....ssss....", "..ssddddss..", ".sdd....ddl.", ".sd......dl.", "sd........dl", "sd........dl",
        "sd........dl", "sd........dl", ".sd......dl.", ".sl......ll.", "..llllllll..", "....llll....",
    };
    for (int r = 0; r < 12; ++r) {
        for (int col = 0; col < 12; ++col) {
            // The letters choose the ring's shades; a dot paints nothing in this pass.
            char p = rows[r][col];
            if (p == 's') c.Dot(x + col, y + r, kShadow);
            if (p == 'd') c.Dot(x + col, y + r, kDark);
            if (p == 'l') c.Dot(x + col, y + r, kLight);
        }
    }
    for (int r = 2; r < 10; ++r) {
        // Starts the fill inside the ring, so that the dots outside its corners keep the
        // background.
        int inset = (r == 2 || r == 9) ? 3 : 2;
        for (int col = inset; col < 12 - inset; ++col)
            if (rows[r][col] == '.') c.Dot(x + col, y + r, enabled ? kWindowBack : kFace);
    }
    if (checked) {
        uint32_t dot = enabled ? kBlack : kShadow;
        // Two crossing bars make a 4 x 4 dot without corners, in the middle of the 12 pixels.
        c.Fill(x + 5, y + 4, 2, 4, dot);
        c.Fill(x + 4, y + 5, 4, 2, dot);
    }
}

void DrawCheckBox(Canvas& c, int x, int y, bool checked, bool enabled) {
    c.Frame(x, y, 13, 13, kShadow, kLight);
    c.Frame(x + 1, y + 1, 11, 11, kDark, kFace);
    c.Fill(x + 2, y + 2, 9, 9, enabled ? kWindowBack : kFace);
    if (!checked) return;
    uint32_t mark = enabled ? kBlack : kShadow;
    // The usual tick: down three pixels, then up to the right.
    for (int i = 0; i < 7; ++i) {
        int cx = x + 3 + i;
        // The top of the stroke runs through y + 5, 6, 7 and then 6, 5, 4, 3, so the three-pixel
        // strokes stay inside the 9 x 9 field.
        int cy = i < 3 ? y + 5 + i : y + 7 - (i - 2);
        c.VLine(cx, cy, 3, mark);
    }
}

}  // namespace

void DrawSetupDialog(const SetupDialog& dialog, std::vector<uint32_t>& pixels) {
    // Starts from a plain face each time, so old marks vanish without being erased; the push
    // buttons also rely on it, as they don't fill their own face.
    pixels.assign(static_cast<size_t>(kSetupDialogWidth) * kSetupDialogHeight, kFace);
    Canvas c{pixels, kSetupDialogWidth, kSetupDialogHeight};
    int count = sizeof(kSetupControls) / sizeof(kSetupControls[0]);
    for (int i = 0; i < count; ++i) {
        const SetupControl& ctl = kSetupControls[i];
        bool enabled = dialog.enabled[i];
        int x = DluToPixelX(ctl.x), y = DluToPixelY(ctl.y), h = DluToPixelY(ctl.height);
        switch (ctl.kind) {
            case SETUP_GROUP_BOX:
                DrawGroupBox(c, ctl);
                if (dialog.forThisRun[i]) {
                    // Under the box, in the gap above the push buttons.
                    const char* note = "for this run";
                    int w = DluToPixelX(ctl.width);
                    // A box ends at pixel 8 + 74 = 82 and the push buttons start at 97, so the
                    // note, with its baseline at 91, fits between them.
                    Label(c, note, x + (w - LabelWidth(note)) / 2, y + h - 1, true);
                }
                break;
            case SETUP_PUSH_BUTTON:
                DrawPushButton(c, ctl, dialog.pressed == i, ctl.id == IDC_START);
                break;
            case SETUP_RADIO:
                // A row is 16 pixels high, which puts the 12-pixel circle 2 pixels down and its
                // label 1 pixel down.
                DrawRadio(c, x, y + (h - 12) / 2, dialog.checked[i], enabled);
                Label(c, ctl.text, x + 16, y + (h - 14) / 2, enabled);
                break;
            case SETUP_CHECK_BOX:
                DrawCheckBox(c, x, y + (h - 13) / 2, dialog.checked[i], enabled);
                Label(c, ctl.text, x + 17, y + (h - 14) / 2, enabled);
                break;
        }
    }
}
