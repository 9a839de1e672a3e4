// What the browser page (web/vork-page.js) must provide the reader, all of it here.
//
// Before main starts (the page calls callMain itself, since the program does not run on
// load), the page puts into the file system: the files in the folder named on the
// command line, and /fonts/fonts.txt, the table of faces ("family;bold;italic;file" lines, a
// family of "*" for any other name). It sets these members of Module:
//   vorkMessageBox(caption, text)  shows a message box as a dialog of its own
//   vorkSettingsSaved(path)        keeps the settings file just written at path
//   vorkOpenLink(target)           opens a link in a new tab, web and mail addresses only;
//                                  1 when it did
//   vorkFrameShown()               learns that a frame was presented (start-up figures)
//   vorkNextPaint()                async: resolves when the browser is about to paint again
//                                  (requestAnimationFrame), or soon where it does not paint
//                                  (a hidden tab); the reader composes its next frame then
//   vorkShowWords(text)            shows the screen's words where screen readers reach them
//   vorkAudioOpen(rate, frames)    opens the sound output; 1 when there is one. It then calls
//                                  Module._VorkAudioFill(n), which returns the address of n
//                                  interleaved stereo float frames (or 0), for every block
//   vorkAudioResume(), vorkAudioClose()  resume and close it
//   vorkSetFullscreen(on)          puts the canvas into full screen (Fullscreen API) or out
//   vorkFetchFont(name, path)      async: fetches the face name into the file system at
//                                  path; resolves to 1 when it did, else 0
// and onExit, which the runtime calls with the program's status. The page itself calls
// Module._VorkSettingValue(name) and Module._VorkSetSetting(name, value) (settings_store_web.cpp)
// for its switches, and syncs the settings folder, an IDBFS mount, in before main and out
// after each vorkSettingsSaved. Each hook is optional:
// without it the call does nothing (a font then counts as missing). The canvas stays
// 640 x 480; the page scales it.
#include <emscripten.h>

#include "platform/web_page_contract.h"

EM_JS(int, JsPageIsFullscreen, (), { return document.fullscreenElement ? 1 : 0; });

EM_JS(void, JsPageSetFullscreen, (int on), {
    if (Module.vorkSetFullscreen) Module.vorkSetFullscreen(on);
});

EM_JS(void, JsPageFrameShown, (), {
    if (Module.vorkFrameShown) Module.vorkFrameShown();
});

// An asyncify sleep of its own (cmake/VorkWeb.cmake lists it as one), woken through the
// runtime's callback guard: the reader's exit, which unwinds from the frame after, then ends
// quietly instead of as an unhandled rejection.
EM_JS(void, JsPageWaitForPaint, (), {
    Asyncify.handleSleep(function(wakeUp) {
        function resume() {
            callUserCallback(wakeUp);
        }
        if (Module.vorkNextPaint)
            Module.vorkNextPaint().then(resume);
        else
            setTimeout(resume, 0);
    });
});

EM_JS(void, JsPageShowWords, (const char* text), {
    if (Module.vorkShowWords) Module.vorkShowWords(UTF8ToString(text));
});

EM_JS(int, JsPageAudioOpen, (int rate, int frames),
      { return Module.vorkAudioOpen ? Module.vorkAudioOpen(rate, frames) : 0; });

EM_JS(void, JsPageAudioResume, (), {
    if (Module.vorkAudioResume) Module.vorkAudioResume();
});

EM_JS(void, JsPageAudioClose, (), {
    if (Module.vorkAudioClose) Module.vorkAudioClose();
});

EM_JS(void, JsPageMessageBox, (const char* caption, const char* text), {
    if (Module.vorkMessageBox) Module.vorkMessageBox(UTF8ToString(caption), UTF8ToString(text));
});

EM_JS(void, JsPageSettingsSaved, (const char* path), {
    if (Module.vorkSettingsSaved) Module.vorkSettingsSaved(UTF8ToString(path));
});

EM_JS(int, JsPageOpenUrl, (const char* target),
      { return Module.vorkOpenLink ? Module.vorkOpenLink(UTF8ToString(target)) : 0; });

EM_ASYNC_JS(int, JsPageFetchFont, (const char* name, const char* path), {
    return Module.vorkFetchFont ? await Module.vorkFetchFont(UTF8ToString(name), UTF8ToString(path)) : 0;
});

int PageIsFullscreen() {
    return JsPageIsFullscreen();
}

void PageSetFullscreen(int on) {
    JsPageSetFullscreen(on);
}

void PageFrameShown() {
    JsPageFrameShown();
}

void PageMessageBox(const char* caption, const char* text) {
    JsPageMessageBox(caption, text);
}

void PageSettingsSaved(const char* path) {
    JsPageSettingsSaved(path);
}

int PageOpenUrl(const char* target) {
    return JsPageOpenUrl(target);
}

int PageFetchFont(const char* name, const char* path) {
    return JsPageFetchFont(name, path);
}

void PageWaitForPaint() {
    JsPageWaitForPaint();
}

void PageShowWords(const char* text) {
    JsPageShowWords(text);
}

int PageAudioOpen(int rate, int frames) {
    return JsPageAudioOpen(rate, frames);
}

void PageAudioResume() {
    JsPageAudioResume();
}

void PageAudioClose() {
    JsPageAudioClose();
}
