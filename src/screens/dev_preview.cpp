/*
 * Lets an author see changed files without restarting. PollDevChanges checks the folder watch,
 * reloads pictures and, if its bytes differ, the configuration; DevReloadArticle reads and
 * test-draws an article before it replaces the one on screen. Text errors arrive through a sink,
 * gather in g_dev and are taken out by whoever wants to report them, usually as overlay lines.
 * StartDevPreview resets all of this state, so it has to come before SetDevStart and anything else
 * that stores into it.
 */
#include "screens/dev_preview.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/app_state.h"
#include "core/config.h"
#include "data/vfile.h"
#include "platform/folder_watch.h"
#include "screens/article_doc.h"
#include "screens/menu.h"
#include "screens/screen_assets.h"
#include "text/aua.h"
#include "text/aua_place.h"
#include "text/font.h"
#include "text/layout.h"

namespace {

struct DevPreview {
    int on = 0;
    FolderWatchPtr watch;
    std::vector<unsigned char> config;  // vork.cfg as last read
    std::vector<std::string> textErrors;
    std::vector<std::string> overlay;
    std::set<std::string> warned;
    bool startPending = false;
    std::string startTopic;
    int startArticle = 0, startPage = 0;
};

DevPreview g_dev;

void CollectTextError(const char*, const char* message) {
    // The cap keeps a badly broken article from piling up messages without end; a null message is
    // stored as an empty string.
    if (g_dev.textErrors.size() < 50) g_dev.textErrors.push_back(message ? message : "");
}

std::vector<unsigned char> ConfigBytes() {
    std::vector<unsigned char> bytes;
    VLoadFile("vork.cfg", &bytes);
    return bytes;
}

}  // namespace

void StartDevPreview() {
    g_dev = DevPreview{};
    g_dev.on = 1;
    // The data folder is named in several spellings because they are different folders on a
    // case-sensitive file system.
    g_dev.watch = StartFolderWatch({".", "data", "DATA", "Data"});
    if (!g_dev.watch) DevWarnOnce("this folder cannot be watched; Space reloads the article instead");
    // This copy is what PollDevChanges compares against, so only a real change of content counts
    // as a new configuration.
    g_dev.config = ConfigBytes();
    SetTextErrorSink(CollectTextError);
}

void StopDevPreview() {
    // The sink is removed only if the preview had installed it.
    if (g_dev.on) SetTextErrorSink(nullptr);
    g_dev = DevPreview{};
}

int DevPreviewOn() {
    return g_dev.on;
}

int PollDevChanges() {
    if (!g_dev.on || !FolderWatchChanged(g_dev.watch.get())) return DEV_UNCHANGED;
    // A saved picture of the screens shows at the next redraw; a broken one leaves the old.
    std::string why;
    if (!ReloadScreenPictures(&why)) DevWarnOnce(why + "; the pictures read before stay on screen");
    std::vector<unsigned char> config = ConfigBytes();
    if (config == g_dev.config) return DEV_FILES_CHANGED;
    // Stored before parsing, so an unreadable configuration is reported once and not tried again
    // until its bytes change.
    g_dev.config = std::move(config);
    if (!ReadConfig()) {
        SetDevOverlay({"vork.cfg: cannot be read; the configuration read before stays"});
        return DEV_FILES_CHANGED;
    }
    // The preview keeps out of the way: no splash or title pauses, whatever the file says.
    g_config.splashPause = 0;
    g_config.titlePause = 0;
    // The notice and the menu are set again from g_config, so this has to follow the reread.
    SetOverflowNotice(g_config.auaOverflowMessage);
    PrepareMenu(g_app.workBuf.data());
    return DEV_CONFIG_CHANGED;
}

std::vector<std::string> TakeDevTextErrors() {
    std::vector<std::string> taken;
    taken.swap(g_dev.textErrors);
    return taken;
}

void SetDevOverlay(const std::vector<std::string>& lines) {
    g_dev.overlay = lines;
}

int DevOverlayShown() {
    return !g_dev.overlay.empty();
}

const std::vector<std::string>& DevOverlayLines() {
    return g_dev.overlay;
}

void DrawDevOverlay(uint32_t* target, int width, int height) {
    if (g_dev.overlay.empty()) return;
    const int lineHeight = 16;
    // Three lines give a height of 14 + 48 = 62 and a top of 400 - 6 - 62 = 332, so the band
    // covers rows 332 to 393.
    const int boxHeight = std::min(height, 14 + lineHeight * static_cast<int>(g_dev.overlay.size()));
    const int top = std::max(0, 400 - 6 - boxHeight);  // at the foot of the page, above the strip
    // A dark red band with a bright edge, over the top of the page.
    for (int y = top; y < std::min(height, top + boxHeight); ++y)
        for (int x = 10; x < width - 10; ++x) {
            uint32_t& p =
                target[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            bool edge = y == top || y == top + boxHeight - 1 || x == 10 || x == width - 11;
            // Each channel is quartered, and the mask removes bits shifted in from its neighbour.
            // A channel is then at most 0x3F, so adding 0x40 cannot carry into the next: white
            // becomes 0x7F4747.
            p = edge ? 0xFF6040 : (((p >> 2) & 0x3F3F3F) + 0x400808);
        }
    SetTextTarget(target, width, height);
    SetTextColor(255, 236, 220);
    SetTextSize(9);
    int baseline = top + 18;
    for (size_t i = 0; i < g_dev.overlay.size(); ++i) {
        SelectFont("verdana", i == 0 ? 1 : 0, 0, 0);
        std::string line = g_dev.overlay[i].substr(0, 200);
        Write(line.c_str(), 20, baseline);
        baseline += lineHeight;
    }
    TakeDevTextErrors();  // a font the overlay lacks says nothing more
}

void DevWarnOnce(const std::string& text) {
    // insert reports false for a text already in the set, which is how repeats are dropped.
    if (!g_dev.warned.insert(text).second) return;
    std::fprintf(stderr, "vork --dev: %s\n", text.c_str());
}

namespace {

// The overlay's lines for errors met reading (offset of the markup error) or drawing (page)
// the article.
std::vector<std::string> ErrorLines(const char* name, const std::vector<std::string>& errors, int offset,
                                    int page) {
    // The file is read again because errors are placed by looking into its source. A markup error
    // has an offset; a drawing error has only its message, with the page, counted from 1, passed
    // along.
    std::vector<unsigned char> source;
    VLoadFile(name, &source);
    const unsigned char* bytes = source.data();
    const int size = static_cast<int>(source.size());
    std::vector<std::string> lines;
    for (const std::string& e : errors) {
        std::string place = offset >= 0
                                ? AuaSourcePlace(name, bytes, size, offset)
                                : AuaMessagePlace(name, bytes, size, e,
                                                  std::string(name) + ": page " + std::to_string(page + 1));
        lines.push_back(place + ": " + e);
        // Four errors at most, so the overlay stays at five lines with the closing one.
        if (lines.size() == 4) break;
    }
    if (lines.empty()) lines.push_back(std::string(name) + ": Can't load text!");
    lines.push_back("The last good page stays on screen; save the file again to see it.");
    return lines;
}

}  // namespace

int DevReloadArticle(const char* name, int page, ArticleDoc* doc) {
    // Drops errors left from earlier drawing, so that those collected below belong to this
    // article.
    TakeDevTextErrors();
    ArticleDoc fresh;
    std::vector<std::string> overlay;
    if (!LoadArticle(name, &fresh)) {
        // The error offset sits in the failed document, so the lines are built before it is freed.
        overlay = ErrorLines(name, TakeDevTextErrors(), fresh.aua.errorOffset, 0);
        FreeArticle(&fresh);
        SetDevOverlay(overlay);
        return 0;
    }
    // The new version may be shorter: page index 7 of an article that now has five pages becomes
    // 4, and an article without pages gives 0.
    fresh.page = std::clamp(page, 0, std::max(fresh.pageCount - 1, 0));
    // Some errors appear only while drawing, so the page is first drawn into a buffer nobody sees.
    // Other pages are not tried here.
    std::vector<uint32_t> scratch(static_cast<size_t>(g_app.screenWidth) *
                                  static_cast<size_t>(g_app.screenHeight));
    RenderArticlePage(scratch.data(), g_app.screenWidth, g_app.screenHeight, &fresh);
    std::vector<std::string> errors = TakeDevTextErrors();
    if (!errors.empty()) overlay = ErrorLines(name, errors, -1, fresh.page);
    SetDevOverlay(overlay);
    // With errors, the document on screen is kept. If there is none yet, the faulty one is taken
    // over all the same, and the result is still 0.
    if (!overlay.empty() && doc->kind != ARTICLE_NONE) {
        FreeArticle(&fresh);
        return 0;
    }
    FreeArticle(doc);
    *doc = std::move(fresh);
    return overlay.empty();
}

void SetDevStart(const std::string& topic, int article, int page) {
    // An empty topic cancels a pending start.
    g_dev.startPending = !topic.empty();
    g_dev.startTopic = topic;
    g_dev.startArticle = article;
    g_dev.startPage = page;
}

bool TakeDevStart(std::string* topic, int* article, int* page) {
    if (!g_dev.on || !g_dev.startPending) return false;
    // The start is handed out once; later calls return false and leave the outputs unchanged.
    g_dev.startPending = false;
    *topic = g_dev.startTopic;
    *article = g_dev.startArticle;
    *page = g_dev.startPage;
    return true;
}
