// Page layout: one page of an AUA article broken into aligned lines around positioned
// pictures and drawn, with the boxes of its links written back into the article.
#pragma once

#include <cstdint>

#include "text/aua.h"

// Draws page (clamped to the article's pages) into the target. 1 if the page was drawn
// without a reported error (an overflow is not an error).
int RenderAUA(uint32_t* pixels, int width, int height, AuaArticle* article, int page);

// Steps of the layout, open for tests: the next tab position of x for a zero-terminated
// list of stops (a grid from the page's left edge), and where free space right of x ends.
int NextTab(int x, const int* tabs);
int FreeRight(int x, int y, int h);

// The "PAGE OVERFLOWED" notice; off unless the configuration turns it on.
void SetOverflowNotice(int on);
int OverflowNotice();
// 1 if the last RenderAUA stopped because the page was full.
int LastRenderOverflowed();
// 1 if in the last RenderAUA an alignment tag inside a line made the text after it draw
// over the text before it (both stay on one line: only <br> moves down).
int LastRenderOverlapped();
// The notice off and nothing rendered yet.
void ResetLayoutState();
