// The article viewer: the articles of one topic, page by page.
#pragma once

#include <cstdint>

#include "text/boxes.h"

struct ArticleDoc;

struct ViewerState {
    int hoveredLink = -1;  // link whose boxes are lit in the screen buffer
    int hiddenMode = 0;
    int hiddenCodePos = 0;
    // What the viewer shows now, for the tests and the benchmarks.
    int shownArticle = -1;
    int shownPage = -1;
    int pageCount = 0;
    int fading = 0;            // a cross-fade is running
    int soundsPlayed[4] = {};  // by effect: 1 page, 2 article, 3 back
};

extern ViewerState g_viewer;
// Nothing shown, the hidden mode off and its code from the first letter.
void ResetViewerState();

// Runs the viewer on the topic of a configuration-table line; returns when the reader leaves.
void RunViewer(int topicLine);
// The same, opening article (from 0) of the topic at page (from 0), each within its range.
void RunViewerAt(int topicLine, int article, int page);

// Draws a whole viewer picture for the shown page of the document: backgrounds, clock,
// page counter, the article list of the topic around article, and the page itself.
void ComposeViewerPage(uint32_t* target, const char* topic, int article, ArticleDoc* doc);

int ArticleCount(const char* topic);
// Configuration-table index of the n-th article line of the topic.
int ArticleLine(int n, const char* topic);
// The text before the first "~" and the text after it (each at most size - 1 characters).
void SplitTitle(const char* text, char* first, char* second, int size);

// Lights the link under the pointer; 1 when the screen buffer was redrawn.
int HighlightLinks(int mx, int my, const LinkEntry* links, int linkCount, int* overLink);
// Opens the link strictly around the click (a web or mail address; any other target is
// named in a message instead); 1 when a link was hit.
int OpenLinkAt(int cx, int cy, const LinkEntry* links, int linkCount);
void UpdateViewerCursor(int article, int count, int page, int pageCount);
// Feeds the hidden-mode code ("ripple") one key.
void HiddenCodeKey(unsigned key);

// Pointer zones of the viewer, tested in this order.
enum {
    ZONE_NONE = 0,
    ZONE_PREVIOUS_ARTICLE,
    ZONE_CURRENT_ARTICLE,
    ZONE_NEXT_ARTICLE,
    ZONE_PREVIOUS_PAGE,
    ZONE_NEXT_PAGE,
};
int ViewerZone(int x, int y);
