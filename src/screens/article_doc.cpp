/*
 * Puts one interface over two article formats. LoadArticle picks the format from the file name and
 * records it in kind; drawing, word extraction and freeing then branch on that field, so it has to
 * match the half of ArticleDoc that holds data. The current page lives in ArticleDoc itself and is
 * passed to the format's own code at each use.
 */
#include "screens/article_doc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/vfile.h"
#include "text/layout.h"
#include "text/page_words.h"

namespace {

// Both strings must end together: ".AUA" matches, while ".au" and ".auax" do not.
bool IsAuaName(const char* dot) {
    const char* aua = ".aua";
    for (; *dot && *aua; dot++, aua++) {
        if (std::tolower(static_cast<unsigned char>(*dot)) != *aua) return false;
    }
    return *dot == 0 && *aua == 0;
}

}  // namespace

int ArticleKindOfName(const char* fileName) {
    // The first dot decides, not the last: "part.1.aua" is compared as ".1.aua" and so counts as
    // text screens.
    const char* dot = std::strchr(fileName, '.');
    if (!dot) return ARTICLE_NONE;
    return IsAuaName(dot) ? ARTICLE_AUA : ARTICLE_TEXT_SCREENS;
}

int LoadArticle(const char* fileName, ArticleDoc* doc) {
    const int kind = ArticleKindOfName(fileName);
    if (kind == ARTICLE_NONE) return 0;
    // A name without a dot has left doc untouched by now; a failure from here on leaves it empty.
    FreeArticle(doc);
    if (kind == ARTICLE_AUA) {
        if (!LoadAUA(fileName, &doc->aua)) {
            // kind is still ARTICLE_NONE here, so a later FreeArticle would skip a partly read
            // article.
            FreeAUA(&doc->aua);
            return 0;
        }
        // The page area between the title bar and the bottom strip.
        doc->aua.left = 20;
        doc->aua.top = 25;
        doc->aua.right = 640 - 20;
        doc->aua.bottom = 480 - 50;
        doc->kind = ARTICLE_AUA;
        doc->pageCount = doc->aua.pageCount;
    } else {
        if (!LoadTextScreens(fileName, &doc->textPages)) return 0;
        doc->kind = ARTICLE_TEXT_SCREENS;
        doc->pageCount = doc->textPages.screenCount;
    }
    std::snprintf(doc->fileName, sizeof doc->fileName, "%s", fileName);
    doc->page = 0;
    return 1;
}

void RenderArticlePage(uint32_t* target, int width, int height, ArticleDoc* doc) {
    if (doc->kind == ARTICLE_AUA) {
        RenderAUA(target, width, height, &doc->aua, doc->page);
    } else if (doc->kind == ARTICLE_TEXT_SCREENS) {
        // DrawTextScreen is given no page number, so the page travels in currentScreen.
        doc->textPages.currentScreen = doc->page;
        DrawTextScreen(target, width, height, &doc->textPages);
    }
}

std::string ArticlePageWords(const ArticleDoc& doc) {
    // The page is used as a vector index; one out of range ends in the empty string below.
    if (doc.kind == ARTICLE_AUA && doc.page >= 0 && doc.page < static_cast<int>(doc.aua.pages.size()))
        return AuaPageWords(doc.aua.pages[static_cast<size_t>(doc.page)]);
    if (doc.kind == ARTICLE_TEXT_SCREENS) return TextScreenWords(doc.textPages, doc.page);
    return std::string();
}

void FreeArticle(ArticleDoc* doc) {
    if (doc->kind == ARTICLE_AUA) FreeAUA(&doc->aua);
    if (doc->kind == ARTICLE_TEXT_SCREENS) FreeTextScreens(&doc->textPages);
    doc->kind = ARTICLE_NONE;
    doc->pageCount = 0;
    doc->page = 0;
}

std::string ArticleFailureText(const char* fileName) {
    switch (ArticleKindOfName(fileName)) {
        case ARTICLE_NONE:
            return "the name needs an extension (.aua, or another one for text screens)";
        case ARTICLE_AUA:
            return "its markup is not AUA the reader can read";
        default: {
            std::vector<unsigned char> bytes;
            // The result is ignored because a failed read simply leaves few or no bytes to report.
            VLoadFile(fileName, &bytes);
            if (!LoadDosFont()) return "text screens need dos.fnt, which is not there";
            return "a file of text screens holds whole screens of 4000 bytes, and this one has " +
                   std::to_string(bytes.size());
        }
    }
}
