// The words of a page as plain UTF-8 text, for those who cannot read the picture (the
// screen's words, platform/screen_words.h): an AUA page's words in reading order with its
// line breaks, or the rows of a text screen.
#pragma once

#include <string>

#include "text/aua.h"
#include "text/text_screen.h"

// The page's words, separated by spaces; a line break of the markup starts a new line.
// Pictures have no words.
std::string AuaPageWords(const AuaPage& page);
// The rows of screen index (0 first), trailing blanks cut, runs of empty rows as one;
// empty for an index the document does not have.
std::string TextScreenWords(const TextScreen& screen, int index);
