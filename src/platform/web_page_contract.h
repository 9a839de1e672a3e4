// The browser build's calls into its page (web/vork-page.js), in one place: each is one of
// the page's Module hooks, listed with what the page must provide in
// web_page_contract_web.cpp. Built in the browser only; included only by *_web.cpp files.
#pragma once

// 1 while the page shows the canvas in full screen.
int PageIsFullscreen();
// Asks the page to enter (1) or leave (0) full screen.
void PageSetFullscreen(int on);
// Tells the page that a frame was presented.
void PageFrameShown();
// Waits until the browser paints again, so that no frame is composed that is never shown.
void PageWaitForPaint();
// Hands the page the screen's words (UTF-8) for screen readers.
void PageShowWords(const char* text);
// Has the page open its sound output at rate Hz, asking for blocks of about frames frames
// through VorkAudioFill (audio_device_web.cpp); 1 when the browser can play sound.
int PageAudioOpen(int rate, int frames);
// Resumes the page's sound output, and closes it.
void PageAudioResume();
void PageAudioClose();
// Shows the box as the page's own dialog.
void PageMessageBox(const char* caption, const char* text);
// Tells the page that the settings file at path was stored.
void PageSettingsSaved(const char* path);
// Has the page open the target in a new browsing context (web and mail addresses only);
// 1 when it did.
int PageOpenUrl(const char* target);
// Has the page fetch the face name into the file system at path, waiting for it;
// 1 when it did.
int PageFetchFont(const char* name, const char* path);
