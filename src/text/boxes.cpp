/*
 * Keeps the layout state of one page in globals: its bounds, the boxes that text must stay clear
 * of, and a buffer of link entries. Bounds and boxes have to be set before RectFree is asked about
 * a place. GetLinks needs neither; it gathers the link boxes that drawing has left in the article
 * itself.
 */
#include "text/boxes.h"

#include <cstdio>

#include "text/font.h"

namespace {

struct Box {
    int x1, y1, x2, y2;
};

PageBounds g_bounds;
Box g_boxes[kMaxBoxes];
int g_boxCount = 0;
LinkEntry g_links[kMaxLinks];

// Writes without a range check, so callers compare the count with kMaxLinks first.
void Put(int& count, const AuaLink& link) {
    LinkEntry& e = g_links[count++];
    e.x1 = link.x1;
    e.y1 = link.y1;
    e.x2 = link.x2;
    e.y2 = link.y2;
    std::snprintf(e.target, sizeof e.target, "%s", link.target);
}

const LinkEntry* TooMany(int* count) {
    AuaException("Too many links on page");
    *count = 0;
    return nullptr;
}

}  // namespace

void ResetBoxState() {
    g_bounds = PageBounds{};
    g_boxCount = 0;
    for (LinkEntry& link : g_links) link = LinkEntry{};
}

void SetPageBounds(int left, int top, int right, int bottom) {
    g_bounds = {left, top, right, bottom};
}

PageBounds GetPageBounds() {
    return g_bounds;
}

void ClearBoxes() {
    g_boxCount = 0;
}

void AddBox(int x1, int y1, int x2, int y2) {
    if (g_boxCount >= kMaxBoxes) {
        AuaException("too many boxes (images / links)!");
        return;
    }
    g_boxes[g_boxCount++] = {x1, y1, x2, y2};
}

int BoxCount() {
    return g_boxCount;
}

int RectFree(int x1, int y1, int x2, int y2) {
    if (x1 < g_bounds.left || x2 > g_bounds.right || y1 < g_bounds.top || y2 > g_bounds.bottom) return 0;
    for (int i = 0; i < g_boxCount; i++) {
        const Box& b = g_boxes[i];
        // Shared edges collide: against a box from x 10 to 20, a rectangle starting at 20 is
        // refused and one starting at 21 is free, if the rows overlap.
        if (x1 <= b.x2 && b.x1 <= x2 && y1 <= b.y2 && b.y1 <= y2) return 0;
    }
    return 1;
}

const LinkEntry* GetLinks(int* count, AuaArticle* article, int page) {
    *count = 0;
    // An empty article still gives a valid pointer with count 0, which leaves null to mean a
    // reported error.
    if (!article || article->pageCount <= 0 || article->pages.empty()) return g_links;
    if (page >= article->pageCount) page = article->pageCount - 1;
    if (page < 0) page = 0;
    AuaPage& p = article->pages[static_cast<size_t>(page)];
    int n = 0;
    for (const auto& block : p.blocks) {
        if (n >= kMaxLinks) return TooMany(count);
        if (block->type == AUA_LINKSPACE) {
            // An x1 of -1 marks a link that has not been drawn, so it has no box to offer.
            if (block->link && block->link->x1 != -1) Put(n, *block->link);
        } else if (block->type == AUA_TEXT) {
            for (const auto& atom : block->atoms) {
                if (atom->type != AUA_WORD && atom->type != AUA_IMAGE) {
                    AuaException("FATAL ERROR: unknown atom type in GetLinks");
                    *count = 0;
                    return nullptr;
                }
                if (atom->link && atom->link->x1 != -1) {
                    if (n >= kMaxLinks) return TooMany(count);
                    Put(n, *atom->link);
                }
            }
        }
    }
    for (const auto& image : p.positioned) {
        if (!image->link) continue;
        if (image->link->x1 == -1) {
            AuaException("imagexy hasn't been rendered!");
            continue;
        }
        if (n >= kMaxLinks) return TooMany(count);
        Put(n, *image->link);
    }
    *count = n;
    return g_links;
}
