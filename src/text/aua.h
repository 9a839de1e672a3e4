// AUA articles: a small markup of words and tags, parsed into pages of blocks and atoms.
#pragma once

#include <memory>
#include <vector>

#include "text/font.h"

enum {
    kAuaMaxPages = 50,
    kAuaMaxBlocks = 2000,
    kAuaMaxAtoms = 100,
    kAuaMaxPositioned = 50,
    kAuaMaxTabs = 19,
};

enum AuaBlockType { AUA_FORMAT = 1, AUA_TEXT = 2, AUA_LINKSPACE = 3 };
enum AuaFormatKind {
    AUA_LEFT = 1,
    AUA_RIGHT = 2,
    AUA_CENTER = 3,
    AUA_JUSTIFY = 4,
    AUA_BR = 5,
    AUA_TAB = 6,
    AUA_CTAB = 7,
};
enum AuaAtomType { AUA_WORD = 21, AUA_IMAGE = 22 };

struct AuaLink {
    char target[256] = {};
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;  // where it was last drawn
};

struct AuaAtom {
    int type = AUA_WORD;
    std::unique_ptr<AuaLink> link;
    TextStyle style;  // word atoms
    char text[256] = {};
    char file[64] = {};  // image atoms
    int x = -1, y = -1;  // offsets from the page rectangle for a positioned image
    int width = 0, height = 0;
    int transparent = 0;
};

struct AuaBlock {
    int type = AUA_TEXT;
    int kind = 0;                                 // format blocks
    int value = 0;                                // br: height of an empty line; tab, ctab: the tag's number
    std::vector<std::unique_ptr<AuaAtom>> atoms;  // text blocks
    int tabs[kAuaMaxTabs + 1] = {};               // zero-terminated stops in pixels
    std::unique_ptr<AuaLink> link;                // link spaces
};

struct AuaPage {
    int startAlignment = 0;  // 0 left, 1 right, 2 centre, 3 justified
    std::vector<std::unique_ptr<AuaBlock>> blocks;
    std::vector<std::unique_ptr<AuaAtom>> positioned;
};

struct AuaArticle {
    char name[256] = {};
    std::vector<unsigned char> source;
    int size = 0;
    int pageCount = 0;
    std::vector<AuaPage> pages;
    int left = 0, top = 0, right = 0, bottom = 0;  // the page rectangle
    // After a parse that reported a markup error: byte offset of the tag or word it was
    // about; else -1. FreeAUA leaves it, so that a caller may free and still tell where.
    int errorOffset = -1;
};

// 1 on success; 0 if the file does not open (nothing reported) or after a reported
// markup error (the article then holds only its errorOffset). Needs the text engine (tab stops in character
// widths are measured).
int LoadAUA(const char* fileName, AuaArticle* article);
// The same on bytes already in memory; name is kept for messages.
int ParseAUA(const char* name, const unsigned char* bytes, int size, AuaArticle* article);
void FreeAUA(AuaArticle* article);
