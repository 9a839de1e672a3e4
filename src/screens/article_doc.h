// The article the viewer shows: an AUA article or a text-screen document.
#pragma once

#include <cstdint>
#include <string>

#include "text/aua.h"
#include "text/text_screen.h"

enum { ARTICLE_NONE = 0, ARTICLE_AUA = 1, ARTICLE_TEXT_SCREENS = 2 };

struct ArticleDoc {
    int kind = ARTICLE_NONE;
    int page = 0;
    int pageCount = 0;
    AuaArticle aua;
    TextScreen textPages;
    char fileName[256] = {};
};

// The kind an article name gives: from its first "." on, ".aua" in any case is an AUA
// article, anything else text screens; a name without "." is ARTICLE_NONE.
int ArticleKindOfName(const char* fileName);
// Loads the article of the kind its name gives. 1 on success.
int LoadArticle(const char* fileName, ArticleDoc* doc);
// Why an article that is there did not load, in a few words for the reader's message.
std::string ArticleFailureText(const char* fileName);
void RenderArticlePage(uint32_t* target, int width, int height, ArticleDoc* doc);
void FreeArticle(ArticleDoc* doc);
// The words of the page the document is at (UTF-8), for the screen's words.
std::string ArticlePageWords(const ArticleDoc& doc);
