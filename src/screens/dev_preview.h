// The preview of an issue in the making (vork --dev): the folder is watched, a saved
// change reaches the screen without a key, vork.cfg is read again when it changes, and the
// text engine's errors are kept for an overlay instead of ending the reader. The viewer and
// the menu ask here between frames; outside the preview every call does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts the preview on the current folder and its data/ folder (the places loose files
// are read from); from now on the text engine's errors are collected, not fatal.
void StartDevPreview();
// Ends the preview and forgets its state: the reset of this unit.
void StopDevPreview();
int DevPreviewOn();

enum { DEV_UNCHANGED = 0, DEV_FILES_CHANGED = 1, DEV_CONFIG_CHANGED = 2 };
// What changed since the last call. With any change the screens' pictures have been read
// again; with DEV_CONFIG_CHANGED also vork.cfg, and the menu measured again.
int PollDevChanges();

// The text engine's messages since the last call.
std::vector<std::string> TakeDevTextErrors();

// The overlay that names an error over the last good page; empty lines clear it.
void SetDevOverlay(const std::vector<std::string>& lines);
int DevOverlayShown();
const std::vector<std::string>& DevOverlayLines();
void DrawDevOverlay(uint32_t* target, int width, int height);

struct ArticleDoc;
// Reads the article afresh and draws its page aside. Without an error *doc is replaced (on
// the page, within its pages), the overlay cleared, and 1 returned. With one, the overlay
// names its file, line and column and *doc stays as it was, the last good page, unless it
// held nothing yet; 0.
int DevReloadArticle(const char* name, int page, ArticleDoc* doc);

// Where the preview opens: article (from 0) of the topic named, at page (from 0).
void SetDevStart(const std::string& topic, int article, int page);
// The opening asked for, once; false when none is left.
bool TakeDevStart(std::string* topic, int* article, int* page);

// A warning on standard error, the first time only in a run.
void DevWarnOnce(const std::string& text);
