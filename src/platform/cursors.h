// The four pointer shapes, drawn in code as 32 x 32 two-colour bitmaps.
#pragma once

enum { CURSOR_ARROW = 0, CURSOR_PAGE_BACK, CURSOR_PAGE_FORWARD, CURSOR_HAND, CURSOR_COUNT };

// Rows of 32 characters: 'X' black, '.' white, ' ' transparent.
struct CursorImage {
    const char* rows[32];
    int hotX;
    int hotY;
};

const CursorImage& CursorImageOf(int shape);
// Any shape outside 0..CURSOR_COUNT-1 hides the pointer.
void ShowCursorShape(int shape);
// The shape now shown, -1 when hidden.
int ShownCursorShape();
void FreeCursors();
