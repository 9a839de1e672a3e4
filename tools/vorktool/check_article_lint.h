// Checks of vorktool check on an AUA article that the reader accepts but shows otherwise
// than its maker meant: a tag that swallows the text after it, a style or link never
// switched off, a picture off the page or over the strips, a size no line can hold, a link
// that is not an address, one word wider than the line. Each finding names the article's
// line and column.
#pragma once

#include <string>
#include <vector>

#include "check_issue_files.h"

struct AuaArticle;

// The page rectangle the viewer lays articles out in, and where its bottom strip begins.
struct PageArea {
    int left = 20, top = 25, right = 620, bottom = 430;
    int stripTop = 400;
};

// From the source alone (pictures are measured where they load).
CheckFindings ArticleSourceLints(const std::string& name, const std::vector<unsigned char>& source,
                                 const PageArea& area);

// Unbreakable runs of words and pictures wider than the page, on page (from 0) of an
// article that has been rendered (its pictures measured); needs the text engine.
CheckFindings WideRuns(const std::string& name, const std::vector<unsigned char>& source, AuaArticle& article,
                       int page, const PageArea& area);

// The offset of the first byte equal to byte in the text of the source (outside tags); -1.
int TextByteOffset(const std::vector<unsigned char>& source, unsigned char byte);
