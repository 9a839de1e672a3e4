/*
 * Turns the text pictures of the pointer shapes into SDL cursors and keeps them for reuse.
 * ShowCursorShape builds a cursor when its shape is first shown and hands it to SDL only when it
 * differs from the one applied last. The requested shape is recorded even before video has
 * started, so ShownCursorShape answers without a window. FreeCursors empties the cache, after
 * which shapes are built anew on demand.
 */
#include "platform/cursors.h"

#include <cstring>

#include "platform/video_state.h"

namespace {

// Rows shorter than 32 characters, and missing rows, are transparent.
// clang-format off
const CursorImage kImages[CURSOR_COUNT] = {
    // arrow
    {{
         "X",
         "XX",
         "X.X",
         "X..X",
         "X...X",
         "X....X",
         "X.....X",
         "X......X",
         "X.......X",
         "X........X",
         "X.........X",
         "X......XXXXX",
         "X...X..X",
         "X..XX..X",
         "X.X  X..X",
         "XX   X..X",
         "X     X..X",
         "      X..X",
         "       X..X",
         "       X..X",
         "        XX",
     },
     0,
     0},
    // page with a folded lower-left corner
    {{
         " XXXXXXXXXXXXXX",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " X............X",
         " XXXXXX.......X",
         "  X...X.......X",
         "   X..X.......X",
         "    X.X.......X",
         "     XX.......X",
         "      XXXXXXXXX",
     },
     1,
     0},
    // page with a folded lower-right corner
    {{
         "  XXXXXXXXXXXXXX",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X............X",
         "  X.......XXXXXX",
         "  X.......X...X",
         "  X.......X..X",
         "  X.......X.X",
         "  X.......XX",
         "  XXXXXXXXX",
     },
     2,
     0},
    // pointing hand
    {{
         "  XX",
         " X..X",
         " X..X",
         " X..X",
         " X..X",
         " X..XXX",
         " X..X..XXX",
         " X..X..X..XX",
         " X..X..X..X.X",
         "XX..X..X..X..X",
         "X.X...........X",
         "X..X..........X",
         " X............X",
         "  X...........X",
         "  X..........X",
         "   X.........X",
         "   X.........X",
         "    X.......X",
         "    XXXXXXXXX",
     },
     2,
     1},
};
// clang-format on

SDL_Cursor* g_cursors[CURSOR_COUNT] = {};
int g_shown = CURSOR_ARROW;
// The cursor last handed to SDL: the screens ask for their shape on every frame, and
// setting it again costs a round trip to the window system each time.
SDL_Cursor* g_applied = nullptr;

// Packs a picture into the two one-bit planes SDL takes, each 32 rows of 4 bytes. A pixel set in
// both is black, one set in the mask alone is white, and one set in neither is transparent.
SDL_Cursor* MakeCursor(const CursorImage& image) {
    Uint8 data[32 * 4] = {};
    Uint8 mask[32 * 4] = {};
    for (int y = 0; y < 32; ++y) {
        const char* row = image.rows[y];
        // Rows left out of the initialiser are null pointers.
        if (!row) continue;
        int len = static_cast<int>(std::strlen(row));
        for (int x = 0; x < 32 && x < len; ++x) {
            // The leftmost pixel of a byte is its highest bit: x = 10 in row 2 lands in byte 2 * 4
            // + 1 = 9 with bit 0x80 >> 2 = 0x20.
            Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
            int at = y * 4 + x / 8;
            if (row[x] == 'X') {
                data[at] |= bit;
                mask[at] |= bit;
            } else if (row[x] == '.') {
                mask[at] |= bit;
            }
        }
    }
    return SDL_CreateCursor(data, mask, 32, 32, image.hotX, image.hotY);
}

}  // namespace

const CursorImage& CursorImageOf(int shape) {
    // A shape out of range gives the arrow here, whereas ShowCursorShape hides the pointer for it.
    return kImages[shape >= 0 && shape < CURSOR_COUNT ? shape : CURSOR_ARROW];
}

void ShowCursorShape(int shape) {
    if (shape < 0 || shape >= CURSOR_COUNT) {
        // g_applied is left alone, because hiding doesn't change which cursor SDL holds; showing
        // the same shape again then needs no second SDL_SetCursor.
        g_shown = -1;
        if (Video().started) SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    g_shown = shape;
    if (!Video().started) return;
    // Drivers without cursor support (the dummy one) give no cursor; the shape is still tracked.
    if (!g_cursors[shape]) g_cursors[shape] = MakeCursor(kImages[shape]);
    if (g_cursors[shape] && g_cursors[shape] != g_applied) {
        SDL_SetCursor(g_cursors[shape]);
        g_applied = g_cursors[shape];
    }
    // Needed even when the cursor is unchanged, since an earlier call may have hidden the pointer.
    SDL_ShowCursor(SDL_ENABLE);
}

int ShownCursorShape() {
    return g_shown;
}

void FreeCursors() {
    for (SDL_Cursor*& c : g_cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    // Must be cleared along with the cursors: a new one could get the address of a freed one and
    // would then pass for already applied.
    g_applied = nullptr;
    g_shown = CURSOR_ARROW;
}
