// What the screen says, in words: the menu's topics, the words of the page an article
// shows. A screen reader cannot read the picture; the browser page puts these words where
// assistive technology reaches them (an ARIA live region). Desktops keep them only.
#pragma once

#include <string>

// The words now on screen, UTF-8, one line per line of the screen; handed on when they
// differ from the last words given.
void ShowScreenWords(const std::string& words);
// The last words given; empty before the first and after ResetScreenWords.
const std::string& ScreenWords();
void ResetScreenWords();
