/*
 * Shows the articles of one topic page by page and handles the reader's input. Clicks, keys and
 * the wheel change the wanted article or page number; the main loop then notices the difference
 * from what is shown and has BuildPage load, compose and fade in the new page. The page is
 * composed in pageBuf, blended in workBuf and kept in screenBuf, where link highlights and
 * messages are laid over it. State that outlives a single call, such as the hidden mode and the
 * hovered link, sits in g_viewer.
 */
#include "screens/viewer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/config.h"
#include "core/fatal_error.h"
#include "core/input.h"
#include "core/reader_folders.h"
#include "data/code_pages.h"
#include "data/file_names.h"
#include "data/vfile.h"
#include "display/main_window.h"
#include "display/pixels.h"
#include "platform/open_url.h"
#include "platform/screen_words.h"
#include "platform/user_folders.h"
#include "screens/area_color.h"
#include "screens/article_doc.h"
#include "screens/article_save.h"
#include "screens/clock.h"
#include "screens/dev_preview.h"
#include "screens/floaters.h"
#include "screens/idle.h"
#include "screens/message.h"
#include "screens/title.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "text/export.h"
#include "text/font.h"
#include "text/link_address.h"

ViewerState g_viewer;

void ResetViewerState() {
    g_viewer = ViewerState{};
}

namespace {

constexpr int kCursorArrow = CURSOR_CODE_ARROW;
constexpr int kCursorPageBack = CURSOR_CODE_PAGE_BACK;
constexpr int kCursorPageForward = CURSOR_CODE_PAGE_FORWARD;
constexpr int kCursorHand = CURSOR_CODE_HAND;

constexpr unsigned kPageUpKey = 33;
constexpr unsigned kPageDownKey = 34;

constexpr char kHiddenCode[] = "ripple";
// Without the terminating zero, so HiddenCodeKey never compares a key with it.
constexpr int kHiddenCodeLength = sizeof kHiddenCode - 1;

// Same-size copies, so pointers into the buffers stay valid.
void CopyBuffer(FrameBuffer& dst, const FrameBuffer& src) {
    std::copy(src.begin(), src.end(), dst.begin());
}

// All four edges belong to the box, so neighbouring zones must start one pixel further on, as 442
// and 443 do in ViewerZone.
bool Inside(int x, int y, int x1, int x2, int y1, int y2) {
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

void WriteRightAligned(const char* text, int right, int y) {
    Write(text, right - TextWidth(text), y);
}

// The wanted position is article and doc.page, the one on screen loadedArticle and shownPage.
// Handlers change the wanted pair and BuildPage brings the other into line. The -1 in shownPage
// makes the first turn of the loop draw even when the article is already loaded.
struct Viewer {
    char topic[64] = {};
    int articleCount = 0;
    int article = 0;
    int loadedArticle = -1;
    int shownPage = -1;
    int reload = 0;
    int firstShow = 1;
    int leave = 0;
    std::vector<LinkEntry> links;
    int overLink = 0;
    int startTicks = 0;
    ArticleDoc doc;
};

void SetListFont(uint32_t* target, int bold) {
    SelectFont("verdana", bold, 0, 0);
    SetTextSize(10);
    SetTextColor(255, 255, 255);
    (void)target;
}

void DrawViewerBackground(uint32_t* target) {
    const int w = g_app.screenWidth, h = g_app.screenHeight;
    if (const ImageData* full = g_app.picFull.get()) {
        BlitCopy(target, w, h, 0, 0, full->pixels.data(), full->width, full->height);
    }
    if (const ImageData* strip = g_app.picHelp2.get()) {
        BlitCopy(target, w, h, 0, 400, strip->pixels.data(), strip->width, strip->height);
    }
    if (const ImageData* bar = g_app.picTopbar.get()) {
        BlitCopy(target, w, h, 0, 0, bar->pixels.data(), bar->width, bar->height);
    }
    // One byte per channel, highest first: 0x102030 passes 16, 32 and 48. The area begins at row
    // 20 and ends at 400, where the lower strip is drawn, and 0 skips the darkening.
    const int dark = g_settings.backDark;
    if (dark != 0)
        DarkenArea(target, w, h, 0, 20, 640, 400, (dark >> 16) & 0xFF, (dark >> 8) & 0xFF, dark & 0xFF);
}

void DrawPageCounter(uint32_t* target, const ArticleDoc& doc) {
    ResetText(target, g_app.screenWidth, g_app.screenHeight);
    SetListFont(target, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", doc.page + 1, doc.pageCount);
    Write(text, 580, 13);
}

// Here i counts the topic's own lines, not the lines of the configuration. The article and its
// neighbours stand 15 rows apart: for article 4, entries 3, 4 and 5 go to y 440, 455 and 470,
// which fall in the three article zones of ViewerZone. Move one and the other must follow.
void DrawArticleList(uint32_t* target, const char* topic, int article) {
    int i = 0;
    for (int line = 0; line < g_config.count; line++) {
        if (!NameEqualNoCase(g_config.lines[line].section, topic)) continue;
        if (i >= article - 1 && i <= article + 1) {
            char title[64], second[64];
            SplitTitle(g_config.lines[line].value, title, second, sizeof title);
            const int y = 455 + 15 * (i - article);
            SetListFont(target, i == article);
            Write(title, 180, y);
            WriteRightAligned(second, 470, y);
            if (i == article) {
                SetListFont(target, 0);
                Write(title, 60, 13);
                WriteRightAligned(second, 370, 13);
            }
        }
        i++;
    }
}

void DrawViewerPage(Viewer* v) {
    ComposeViewerPage(g_app.pageBuf.data(), v->topic, v->article, &v->doc);
    // Cleared for every kind of article, so links of the page before cannot be clicked on a page
    // that has none. GetLinks is asked after composing, and its entries are copied into the
    // viewer's own list.
    v->links.clear();
    if (v->doc.kind == ARTICLE_AUA) {
        int count = 0;
        const LinkEntry* list = GetLinks(&count, &v->doc.aua, v->doc.page);
        if (list && count > 0) v->links.assign(list, list + count);
    }
}

bool InputPending() {
    return g_input.lastKey != 0 || g_input.clickX != -1;
}

// Fades the freshly drawn page over the picture on screen; false when the program is
// closing and the viewer must return.
bool CrossFadeIn(const Viewer& v) {
    const int w = g_app.screenWidth;
    // The first showing fades the whole screen. Later ones fade 380 rows from row 20, so at a
    // width of 640 they start at pixel 12800 and cover 243200; the bars above and below change at
    // once, as work already holds the new page there.
    const int first = v.firstShow ? 0 : 20 * w;
    const int count = v.firstShow ? w * g_app.screenHeight : w * 380;
    uint32_t* work = g_app.workBuf.data();
    const uint32_t* page = g_app.pageBuf.data();
    const uint32_t* old = g_app.screenBuf.data();
    const int total = w * g_app.screenHeight;
    std::copy(page, page + total, work);
    const float seconds = g_settings.xfadeTime;
    int level = 0;
    const int t0 = GetTicks();
    for (;;) {
        // The step before left its blend in work, so the new page is put back first. Without this
        // the old picture would be mixed in again and again.
        std::copy(page + first, page + first + count, work + first);
        CrossFadeBuffers(work + first, old + first, level, count);
        PresentFrame(work, total);
        level = FadeLevel(GetTicks() - t0, seconds);
        PumpMessages();
        if (g_app.windowClosed || g_app.exitRequested) return false;
        // Page and page count of 0 give an arrow over both page zones while the fade runs; the
        // article zones still show whether a neighbour exists.
        UpdateViewerCursor(v.article, v.articleCount, 0, 0);
        // The input is left pending: it merely cuts the fade short, and the main loop handles it
        // once BuildPage is done.
        if (InputPending() || level >= 256) break;
        WaitIdle();
    }
    return true;
}

void PlaySound(int effect) {
    g_viewer.soundsPlayed[effect]++;
    PlaySfx(effect);
}
void PlayPageSound() {
    PlaySound(SFX_PAGE);
}
void PlayArticleSound() {
    PlaySound(SFX_ARTICLE);
}

// The .txt name beside a saved text-screen copy ("x.bin" gives "x.txt").
void SaveArticle(const Viewer& v) {
    SaveArticleLine(ArticleLine(v.article, v.topic), v.doc);
}

// Only web and mail addresses reach the desktop's opener; any other target is named in a
// message instead, so that the reader sees why nothing opened.
void OpenLinkTarget(const char* target) {
    const std::string address = LinkAddress(target);
    if (!address.empty()) {
        OpenUrl(address.c_str());
        return;
    }
    const std::string shown = PrintableTarget(target);
    std::fprintf(stderr, "vork: link not opened (only http:, https: and mailto: links open): %s\n",
                 Utf8OfMixedText(shown.c_str()).c_str());
    ShowMessage(MESSAGE_TEXT, "Link not opened:", shown.c_str());
}

// A link under the pointer wins over the zone it lies in. The zones just change numbers, within
// the ends of the list, and the main loop does the loading and drawing. A click elsewhere opens
// the help, or closes whatever message is up. The click is then reset to -1, which InputPending
// and the loop read as "no click".
void HandleClick(Viewer* v) {
    const int cx = g_input.clickX, cy = g_input.clickY;
    ArticleDoc& doc = v->doc;
    if (!OpenLinkAt(cx, cy, v->links.data(), static_cast<int>(v->links.size()))) {
        switch (ViewerZone(cx, cy)) {
            case ZONE_PREVIOUS_ARTICLE:
                if (v->article > 0) {
                    PlayArticleSound();
                    v->article--;
                }
                break;
            case ZONE_CURRENT_ARTICLE:
                break;
            case ZONE_NEXT_ARTICLE:
                if (v->article < v->articleCount - 1) {
                    PlayArticleSound();
                    v->article++;
                }
                break;
            case ZONE_PREVIOUS_PAGE:
                if (doc.page > 0) {
                    PlayPageSound();
                    doc.page--;
                }
                break;
            case ZONE_NEXT_PAGE:
                if (doc.page < doc.pageCount - 1) {
                    PlayPageSound();
                    doc.page++;
                }
                break;
            default:
                if (g_message.messageStart == 0) {
                    ShowMessage(MESSAGE_HELP, "", "");
                } else {
                    EndMessage();
                }
                break;
        }
    }
    g_input.clickX = g_input.clickY = -1;
}

// Moves stop at the first and last page or article, so a key there changes nothing and makes no
// sound. Page and article changes are carried out later by BuildPage; leaving and reloading are
// likewise flags that the loop looks at.
void HandleKey(Viewer* v, unsigned key) {
    ArticleDoc& doc = v->doc;
    switch (key) {
        case 27:
        case kVkPadMenu:
            PlaySound(SFX_BACK);
            v->leave = 1;
            break;
        case 32:
            if (g_settings.devSpace) v->reload = 1;
            break;
        case 33:
        case 37:
            if (doc.page > 0) {
                PlayPageSound();
                doc.page--;
            }
            break;
        case 34:
        case 39:
            if (doc.page < doc.pageCount - 1) {
                PlayPageSound();
                doc.page++;
            }
            break;
        case 35:
            PlayPageSound();
            doc.page = doc.pageCount - 1;
            break;
        case 36:
            PlayPageSound();
            doc.page = 0;
            break;
        case 38:
            if (v->article > 0) {
                PlayArticleSound();
                v->article--;
            }
            break;
        case 40:
            if (v->article < v->articleCount - 1) {
                PlayArticleSound();
                v->article++;
            }
            break;
        case 80:
            CycleVolume();
            break;
        case 83:
            SaveArticle(*v);
            break;
        case 88:
            g_app.exitRequested = 1;
            break;
        default:
            // Eight tracks, numbered from 0: key 49 selects track 0 and key 56 track 7.
            if (key >= 49 && key <= 56) SelectTrack(static_cast<int>(key) - 49);
            break;
    }
}

// Each notch of the wheel turns one page, toward the user forward, as Page Down does.
void TurnPagesByWheel(Viewer* v) {
    // Taken and cleared before turning, so no notch counts twice. Three notches on the first of
    // ten pages lead to doc.page 3, and the pages between are not built, because the loop compares
    // page numbers after the whole turn.
    int notches = g_input.wheel;
    g_input.wheel = 0;
    for (; notches > 0; --notches) HandleKey(v, kPageDownKey);
    for (; notches < 0; ++notches) HandleKey(v, kPageUpKey);
}

bool LoadArticleLine(Viewer* v, int n) {
    const int line = ArticleLine(n, v->topic);
    const char* name = g_config.lines[line].key;
    if (!LoadArticle(name, &v->doc)) {
        // Opened just to choose the wording: a file that is there gets the reason it failed, any
        // other is reported as not found.
        VFilePtr there(VOpen(name, "rb"));
        const std::string text =
            "Can't load text!\nArticle '" + std::string(name) + "' of topic '" + v->topic + "': " +
            (there ? ArticleFailureText(name) : "not found beside vork.cfg, in data/ or in the data file") +
            ".";
        FatalError(text.c_str());
        return false;
    }
    return true;
}

// The preview reads the article afresh, and an error in it keeps the last good page: the
// viewer then stays on the article it showed.
void DevLoadArticleLine(Viewer* v, int page) {
    const int line = ArticleLine(v->article, v->topic);
    // The new number is accepted on success, and also when there is no earlier page to go back to.
    // Otherwise the article number returns to the loaded one: with 2 on screen and 3 failing,
    // article becomes 2 again. Either way both numbers agree afterwards, so the loop does not
    // retry the load on each turn.
    if (DevReloadArticle(g_config.lines[line].key, page, &v->doc) || v->loadedArticle < 0 ||
        v->doc.kind == ARTICLE_NONE)
        v->loadedArticle = v->article;
    else
        v->article = v->loadedArticle;
}

// The page in words: the article's title and where the page stands, then its words.
std::string PageWords(const Viewer& v) {
    char title[64], second[64];
    SplitTitle(g_config.lines[ArticleLine(v.article, v.topic)].value, title, second, sizeof title);
    std::string words = Utf8OfMixedText(title);
    if (second[0]) words += " \u2013 " + Utf8OfMixedText(second);
    words += ", page " + std::to_string(v.doc.page + 1) + " of " + std::to_string(v.doc.pageCount) + "\n";
    return words + ArticlePageWords(v.doc);
}

// Also asked at the end of the main loop, to skip the wait when a page is due.
bool PageChanged(const Viewer& v) {
    return v.shownPage != v.doc.page || v.loadedArticle != v.article || v.reload;
}

// Builds and fades in the page; false when the viewer must return.
bool BuildPage(Viewer* v) {
    if (g_viewer.hiddenMode) {
        // The floaters are stepped on pageBuf, which is what hidden mode presents, so screenBuf
        // may lag behind the display. Copying it over lets the fade start from what the reader
        // sees. Before the first page, pageBuf holds nothing of this viewer's to copy.
        ResetFloaters();
        if (v->shownPage != -1) CopyBuffer(g_app.screenBuf, g_app.pageBuf);
    }
    // Worked out before loading, as that changes loadedArticle. It is true for a fresh read of the
    // same article, not for a move to another one.
    const bool wasReload = v->reload && v->loadedArticle == v->article;
    if (v->loadedArticle != v->article || v->reload) {
        const int keepPage = v->shownPage;
        // A data file packed again since it was opened is read anew.
        if (v->reload) VReopenDataFile();
        if (DevPreviewOn()) {
            DevLoadArticleLine(v, wasReload ? keepPage : 0);
        } else {
            FreeArticle(&v->doc);
            if (!LoadArticleLine(v, v->article)) return false;
            v->loadedArticle = v->article;
            // The reader stays on the same page if it still exists: page index 6 of an article
            // that now has 4 pages becomes 3. The inner max keeps the upper limit at 0 when there
            // are no pages.
            if (wasReload) v->doc.page = std::clamp(keepPage, 0, std::max(v->doc.pageCount - 1, 0));
        }
    }
    v->shownPage = v->doc.page;
    // The index refers to the link list that DrawViewerPage is about to replace.
    g_viewer.hoveredLink = -1;
    DrawViewerPage(v);
    DrawDevOverlay(g_app.pageBuf.data(), g_app.screenWidth, g_app.screenHeight);
    ShowScreenWords(PageWords(*v));
    g_viewer.shownArticle = v->article;
    g_viewer.shownPage = v->shownPage;
    g_viewer.pageCount = v->doc.pageCount;
    g_viewer.fading = 1;
    // The preview shows a saved change at once.
    const bool faded = (DevPreviewOn() && wasReload) || CrossFadeIn(*v);
    g_viewer.fading = 0;
    if (!faded) return false;
    // A fade cut short by input has not reached the full page, so it is presented here. Both other
    // buffers then take the page too: screenBuf is the old picture of the next fade.
    PresentFrame(g_app.pageBuf.data(), g_app.screenWidth * g_app.screenHeight);
    v->firstShow = 0;
    CopyBuffer(g_app.screenBuf, g_app.pageBuf);
    CopyBuffer(g_app.workBuf, g_app.pageBuf);
    v->reload = 0;
    g_message.messageStart = 0;
    return true;
}

}  // namespace

// Paints from back to front. The background must come first, as it would cover the clock, the
// counter, the list and the article.
void ComposeViewerPage(uint32_t* target, const char* topic, int article, ArticleDoc* doc) {
    const int w = g_app.screenWidth, h = g_app.screenHeight;
    DrawViewerBackground(target);
    DrawClock(target, w, h, g_settings.clockX, g_settings.clockY);
    DrawPageCounter(target, *doc);
    DrawArticleList(target, topic, article);
    RenderArticlePage(target, w, h, doc);
}

int ArticleCount(const char* topic) {
    int count = 0;
    for (int i = 0; i < g_config.count; i++) {
        if (NameEqualNoCase(g_config.lines[i].section, topic)) count++;
    }
    return count;
}

int ArticleLine(int n, const char* topic) {
    int found = 0;
    for (int i = 0; i < g_config.count; i++) {
        if (!NameEqualNoCase(g_config.lines[i].section, topic)) continue;
        if (found == n) return i;
        found++;
    }
    const std::string text = "Topic index not found!\nTopic '" + std::string(topic) + "' has no article " +
                             std::to_string(n + 1) + " in vork.cfg (it has " + std::to_string(found) + ").";
    FatalError(text.c_str());
    return 0;
}

// Splits at the first tilde: "Intro~Part 2" gives "Intro" and "Part 2", and further tildes stay in
// the second part. Both buffers must hold size bytes, and longer parts are cut to size - 1
// characters.
void SplitTitle(const char* text, char* first, char* second, int size) {
    const char* tilde = std::strchr(text, '~');
    if (!tilde) {
        std::snprintf(first, static_cast<size_t>(size), "%s", text);
        second[0] = 0;
        return;
    }
    const int length = static_cast<int>(tilde - text);
    std::snprintf(first, static_cast<size_t>(size), "%.*s", length, text);
    std::snprintf(second, static_cast<size_t>(size), "%s", tilde + 1);
}

int ViewerZone(int x, int y) {
    if (Inside(x, y, 160, 470, 425, 442)) return ZONE_PREVIOUS_ARTICLE;
    if (Inside(x, y, 160, 470, 443, 455)) return ZONE_CURRENT_ARTICLE;
    if (Inside(x, y, 160, 470, 456, 471)) return ZONE_NEXT_ARTICLE;
    if (Inside(x, y, 0, 100, 20, 420)) return ZONE_PREVIOUS_PAGE;
    if (Inside(x, y, 540, 640, 20, 420)) return ZONE_NEXT_PAGE;
    return ZONE_NONE;
}

// The limits match those in HandleClick, so the previous and next zones show an arrow where a
// click would not move.
void UpdateViewerCursor(int article, int count, int page, int pageCount) {
    int cursor = kCursorArrow;
    switch (ViewerZone(g_input.mouseX, g_input.mouseY)) {
        case ZONE_PREVIOUS_ARTICLE:
            cursor = article > 0 ? kCursorHand : kCursorArrow;
            break;
        case ZONE_CURRENT_ARTICLE:
            cursor = kCursorHand;
            break;
        case ZONE_NEXT_ARTICLE:
            cursor = article < count - 1 ? kCursorHand : kCursorArrow;
            break;
        case ZONE_PREVIOUS_PAGE:
            cursor = page > 0 ? kCursorPageBack : kCursorArrow;
            break;
        case ZONE_NEXT_PAGE:
            cursor = page < pageCount - 1 ? kCursorPageForward : kCursorArrow;
            break;
        default:
            break;
    }
    RequestCursor(cursor);
}

// Returns 1 when screenBuf was redrawn and has to be presented, 0 when the display can stay.
// overLink is set in both cases, so the caller knows whether the cursor is already chosen.
int HighlightLinks(int mx, int my, const LinkEntry* links, int linkCount, int* overLink) {
    *overLink = 0;
    int hit = -1;
    for (int i = 0; i < linkCount; i++) {
        const LinkEntry& l = links[i];
        if (l.x1 < mx && mx <= l.x2 && l.y1 < my && my <= l.y2) {
            hit = i;
            break;
        }
    }
    const int w = g_app.screenWidth, h = g_app.screenHeight;
    uint32_t* screen = g_app.screenBuf.data();
    if (hit != -1) {
        RequestCursor(kCursorHand);
        *overLink = 1;
        // Still over the same target: the highlight is already drawn. An active message is the
        // exception and is redrawn every time.
        const int hovered = g_viewer.hoveredLink;
        if (hovered >= 0 && hovered < linkCount &&
            NameEqualNoCase(links[hovered].target, links[hit].target) && !MessageActive()) {
            return 0;
        }
        // Starting from the clean page removes the former highlight and keeps repeated brightening
        // from adding up. Entries sharing the target light up together, and the message is drawn
        // last to lie on top.
        CopyBuffer(g_app.screenBuf, g_app.pageBuf);
        for (int i = 0; i < linkCount; i++) {
            const LinkEntry& l = links[i];
            if (NameEqualNoCase(l.target, links[hit].target))
                // A picture link may reach past the screen edge; lighting it must not
                // trip the edge check, so its box is cut to the screen first.
                BrightenArea(screen, w, h, std::max(l.x1, 0), std::max(l.y1, 0), std::min(l.x2, w - 1),
                             std::min(l.y2, h - 1), 40, 50, 70);
        }
        DrawMessage(screen);
        g_viewer.hoveredLink = hit;
        return 1;
    }
    if (g_viewer.hoveredLink == -1) {
        if (!MessageActive()) return 0;
        CopyBuffer(g_app.screenBuf, g_app.pageBuf);
        DrawMessage(screen);
        return 1;
    }
    // The pointer has just left a link, so the page is restored even without a message, to take
    // the highlight away.
    CopyBuffer(g_app.screenBuf, g_app.pageBuf);
    if (MessageActive()) DrawMessage(screen);
    g_viewer.hoveredLink = -1;
    return 1;
}

int OpenLinkAt(int cx, int cy, const LinkEntry* links, int linkCount) {
    for (int i = 0; i < linkCount; i++) {
        const LinkEntry& l = links[i];
        if (l.x1 < cx && cx < l.x2 && l.y1 < cy && cy < l.y2) {
            // Counts as handled even if the target is not opened, so HandleClick does not also
            // turn a page for the same click.
            OpenLinkTarget(l.target);
            return 1;
        }
    }
    return 0;
}

// Tracks how many letters of the code were typed in a row. A wrong key starts over and is not
// itself tried as the first letter. The full code toggles the mode, so typing it again switches it
// off, and the music follows if a tune is configured.
void HiddenCodeKey(unsigned key) {
    const int letter = std::tolower(static_cast<int>(key & 0xFF));
    if (letter == kHiddenCode[g_viewer.hiddenCodePos]) {
        g_viewer.hiddenCodePos++;
    } else {
        g_viewer.hiddenCodePos = 0;
    }
    if (g_viewer.hiddenCodePos < kHiddenCodeLength) return;
    g_viewer.hiddenCodePos = 0;
    g_viewer.hiddenMode = !g_viewer.hiddenMode;
    ResetFloaters();
    if (g_settings.hiddenTune[0]) {
        if (g_viewer.hiddenMode) {
            PlayHiddenTune(g_settings.hiddenTune);
        } else {
            PlayNextTrack(1);
        }
    }
}

void RunViewer(int topicLine) {
    RunViewerAt(topicLine, 0, 0);
}

void RunViewerAt(int topicLine, int article, int page) {
    Viewer v;
    // The key of the topic's line is the section name under which its articles are listed.
    std::snprintf(v.topic, sizeof v.topic, "%s", g_config.lines[topicLine].key);
    v.articleCount = ArticleCount(v.topic);
    // A number beyond the end opens the last article: 9 of 4 becomes 3.
    v.article = std::clamp(article, 0, std::max(v.articleCount - 1, 0));
    if (DevPreviewOn()) {
        DevLoadArticleLine(&v, page);
    } else {
        if (!LoadArticleLine(&v, v.article)) return;
        v.loadedArticle = v.article;
        v.doc.page = std::clamp(page, 0, std::max(v.doc.pageCount - 1, 0));
    }
    g_viewer.hoveredLink = -1;
    // Right clicks and wheel turns from before the viewer opened must not act on its first page.
    g_input.rightX = g_input.rightY = -1;
    g_input.wheel = 0;
    v.startTicks = GetTicks();
    const int pixelCount = g_app.screenWidth * g_app.screenHeight;

    while (!v.leave && !g_app.exitRequested && !g_app.windowClosed) {
        if (PageChanged(v)) {
            if (!BuildPage(&v)) break;
        } else if (g_app.picHelp2) {
            DrawClock(g_app.pageBuf.data(), g_app.screenWidth, g_app.screenHeight, g_settings.clockX,
                      g_settings.clockY, g_app.picHelp2.get(), 400);
        }
        if (g_viewer.hiddenMode) {
            StepFloaters(g_app.pageBuf.data(), static_cast<float>(GetTicks() - v.startTicks) * 0.02f);
        }
        const int linkCount = static_cast<int>(v.links.size());
        // Outside hidden mode a frame is presented just when something changed. The floaters move
        // all the time, so hidden mode presents pageBuf otherwise.
        if (HighlightLinks(g_input.mouseX, g_input.mouseY, v.links.data(), linkCount, &v.overLink)) {
            PresentFrame(g_app.screenBuf.data(), pixelCount);
        } else if (g_viewer.hiddenMode) {
            PresentFrame(g_app.pageBuf.data(), pixelCount);
        }
        if (!v.overLink) UpdateViewerCursor(v.article, v.articleCount, v.doc.page, v.doc.pageCount);

        PumpMessages();

        if (g_input.clickX != -1) HandleClick(&v);
        if (g_app.windowClosed || g_app.exitRequested) break;
        if (g_input.rightX != -1) {
            PlaySound(SFX_BACK);
            v.leave = 1;
            g_input.rightX = g_input.rightY = -1;
        }
        if (g_input.lastKey != 0) {
            const unsigned key = g_input.lastKey;
            // Both calls see the same key, so letters of the code also work as commands: 80, the
            // letter p, cycles the volume.
            HiddenCodeKey(key);
            HandleKey(&v, key);
            g_input.lastKey = 0;
        }
        if (int change = PollDevChanges()) {
            if (change == DEV_CONFIG_CHANGED) {
                v.articleCount = ArticleCount(v.topic);
                if (v.articleCount == 0) v.leave = 1;  // the topic is gone: back to the menu
                // After articles were removed the number may lie past the end: article 5 of a
                // topic left with 3 becomes 2.
                v.article = std::min(v.article, std::max(v.articleCount - 1, 0));
            }
            v.reload = 1;
        }
        TurnPagesByWheel(&v);
        // No wait when leaving or when a page is due, so the next turn reacts at once.
        if (!v.leave && !PageChanged(v)) WaitIdle();
    }

    FreeArticle(&v.doc);
    // Leaves the floaters in screenBuf as they were last shown, so it matches the display when the
    // viewer returns.
    if (g_viewer.hiddenMode) CopyBuffer(g_app.screenBuf, g_app.pageBuf);
    if (g_message.messageKind == MESSAGE_HELP) EndMessage();
}
