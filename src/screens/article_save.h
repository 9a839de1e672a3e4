// Saving the article on screen (S in the viewer): the file name it gets among all the
// issue's articles, the export or copy into the save folder, and the message that says
// where it went or why it did not.
#pragma once

#include <string>

struct ArticleDoc;

// The name the save rule gives a title: every character that is not an ASCII letter or
// digit turned into "_", then extension.
void SaveName(const char* title, const char* extension, char* out, int size);

// The file name the article of configuration line `line` saves under: SaveName of its
// title with ".htm" (AUA) or ".bin" (text screens, which also get the same name with
// ".txt", their text in UTF-8). Where an earlier article of the issue
// (another file, or the same file under another title) gets the same name in any letter
// case, "-2", "-3", ... go before the extension, which the rule never writes: no save
// replaces another article's, and an article always saves under the same name.
std::string ArticleSaveName(int line);

// Saves the article of configuration line `line`, loaded in doc, into the save folder and
// shows the outcome: "Saved as" and the file, or "Error saving article" and the reason
// with the path (also on standard error). 1 when saved.
int SaveArticleLine(int line, const ArticleDoc& doc);
