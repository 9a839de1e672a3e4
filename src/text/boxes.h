// Exclusion boxes that keep text away from positioned pictures, and the list of links of
// a drawn page.
#pragma once

#include "text/aua.h"

enum { kMaxBoxes = 500, kMaxLinks = 1000 };

struct LinkEntry {
    int x1, y1, x2, y2;  // screen box of the drawn link part
    char target[256];
};

struct PageBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
};

void SetPageBounds(int left, int top, int right, int bottom);
PageBounds GetPageBounds();

void ClearBoxes();
void AddBox(int x1, int y1, int x2, int y2);
int BoxCount();
// 1 if the rectangle lies inside the page bounds and touches no box (edges included).
int RectFree(int x1, int y1, int x2, int y2);

// The links drawn on the page; valid until the next call. Null with count 0 after a
// reported error.
const LinkEntry* GetLinks(int* count, AuaArticle* article, int page);

// No page bounds, boxes or links.
void ResetBoxState();
