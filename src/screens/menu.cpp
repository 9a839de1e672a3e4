/*
 * Shows the topics of the configuration in a box and runs the loop in which one is picked by
 * pointer, wheel or key and opened in the viewer. PrepareMenu must have measured the topics into
 * g_menu first, since the box, the drawing and the hit test all work from those sizes. RunMenu
 * draws only when a redraw is requested or a message runs, then handles input, and it sleeps when
 * nothing asks for a new frame.
 */
#include "screens/menu.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/app_state.h"
#include "core/config.h"
#include "core/fatal_error.h"
#include "core/input.h"
#include "data/code_pages.h"
#include "data/file_names.h"
#include "display/main_window.h"
#include "display/pixels.h"
#include "platform/screen_words.h"
#include "screens/area_color.h"
#include "screens/clock.h"
#include "screens/dev_preview.h"
#include "screens/idle.h"
#include "screens/message.h"
#include "screens/viewer.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "text/font.h"

MenuState g_menu;

void ResetMenuState() {
    g_menu = MenuState{};
}

namespace {

// Every loop that numbers the entries filters with this test, so entry n is the same topic when
// drawn, put in words or looked up by TopicLine.
bool IsTopicLine(int index) {
    return NameEqualNoCase(g_config.lines[index].section, "topic");
}

// Measuring and drawing share this setup; a different font or size in one of them would make the
// box and the centring miss the text.
void SetMenuFont(uint32_t* target) {
    ResetText(target, g_app.screenWidth, g_app.screenHeight);
    SelectFont("verdana", 0, 0, 0);
    SetTextSize(10);
    SetTextColor(255, 255, 255);
}

// Colours are packed as 0xRRGGBB: 0x336699 gives 51, 102 and 153.
int Red(int color) {
    return (color >> 16) & 0xFF;
}
int Green(int color) {
    return (color >> 8) & 0xFF;
}
int Blue(int color) {
    return color & 0xFF;
}

}  // namespace

// The box is centred on menuX, menuY with 20 pixels of room on each side. Three topics (height 42)
// and a widest text of 101 at 320, 240 give 250, 199, 390, 281.
MenuBox MenuBoxRect() {
    const int halfW = g_menu.menuTextWidth / 2;
    const int halfH = g_menu.menuHeight / 2;
    const int x = g_settings.menuX;
    const int y = g_settings.menuY;
    return {x - halfW - 20, y - halfH - 20, x + halfW + 20, y + halfH + 20};
}

int MenuFitsScreen(int width, int height) {
    // The bevel's top edge spans x1 - 2 .. x2 from y1 - 2; the left edge reaches down to y2.
    const MenuBox box = MenuBoxRect();
    return box.x1 - 2 >= 0 && box.y1 - 2 >= 0 && box.x2 < width && box.y2 < height;
}

void PrepareMenu(uint32_t* target) {
    SetMenuFont(target);
    // Counted from zero again, so the menu can be measured anew after the configuration changed.
    g_menu.topicCount = 0;
    g_menu.menuTextWidth = 0;
    for (int i = 0; i < g_config.count; i++) {
        if (!IsTopicLine(i)) continue;
        g_menu.topicCount++;
        g_menu.menuTextWidth = std::max(g_menu.menuTextWidth, TextWidth(g_config.lines[i].value));
    }
    g_menu.menuHeight = g_menu.topicCount * kMenuEntryHeight;
}

void DrawMenuBackground(uint32_t* target) {
    const int w = g_app.screenWidth, h = g_app.screenHeight;
    if (const ImageData* full = g_app.picFull.get()) {
        BlitCopy(target, w, h, 0, 0, full->pixels.data(), full->width, full->height);
    }
    if (const ImageData* strip = g_app.picHelp1.get()) {
        BlitCopy(target, w, h, 0, 400, strip->pixels.data(), strip->width, strip->height);
    }
}

void DrawMenu(uint32_t* target, int selected) {
    const int w = g_app.screenWidth, h = g_app.screenHeight;
    const MenuBox box = MenuBoxRect();
    const int mc = g_settings.menuColor;
    const int r = Red(mc), g = Green(mc), b = Blue(mc);
    // The area is tinted first, then framed with light top and left edges and dark right and
    // bottom ones, which makes it look raised. The text comes after the tint so that it isn't
    // blended away.
    BlendAreaColor(target, w, h, box.x1, box.y1, box.x2, box.y2, r, g, b);
    BrightenArea(target, w, h, box.x1 - 2, box.y1 - 2, box.x2, box.y1, r, g, b);
    BrightenArea(target, w, h, box.x1 - 2, box.y1, box.x1, box.y2, r, g, b);
    DarkenArea(target, w, h, box.x2, box.y1 - 2, box.x2 + 2, box.y2, r, g, b);
    DarkenArea(target, w, h, box.x1 - 2, box.y2, box.x2 + 2, box.y2 + 2, r, g, b);

    SetMenuFont(target);
    const int x = g_settings.menuX;
    const int top = g_settings.menuY - g_menu.menuHeight / 2;
    const int sc = g_settings.selColor;
    int entry = 0;
    for (int i = 0; i < g_config.count; i++) {
        if (!IsTopicLine(i)) continue;
        const char* text = g_config.lines[i].value;
        const int bandTop = top + kMenuEntryHeight * entry;
        Write(text, x - TextWidth(text) / 2, bandTop + 10);
        // Done after Write, so the band lifts the text along with its ground.
        if (entry == selected) {
            BrightenArea(target, w, h, box.x1, bandTop, box.x2, bandTop + kMenuEntryHeight, Red(sc),
                         Green(sc), Blue(sc));
        }
        entry++;
    }
}

std::string MenuWords(int selected) {
    std::string words = "Topics:";
    int entry = 0;
    for (int i = 0; i < g_config.count; i++) {
        if (!IsTopicLine(i)) continue;
        words += "\n" + Utf8OfMixedText(g_config.lines[i].value);
        if (entry++ == selected) words += " (selected)";
    }
    return words;
}

// Uses the same top and band height as DrawMenu; change them together. With menuY 240 and three
// topics the bands start at 219, 233 and 247, and a point at y 233 gives entry 0 because the first
// match wins.
int MenuHitTest(int px, int py) {
    const MenuBox box = MenuBoxRect();
    const int top = g_settings.menuY - g_menu.menuHeight / 2;
    for (int i = 0; i < g_menu.topicCount; i++) {
        const int bandTop = top + kMenuEntryHeight * i;
        if (box.x1 <= px && px <= box.x2 && bandTop <= py && py <= bandTop + kMenuEntryHeight) return i;
    }
    return -1;
}

int TopicLine(int n) {
    int entry = 0;
    for (int i = 0; i < g_config.count; i++) {
        if (!IsTopicLine(i)) continue;
        if (entry == n) return i;
        entry++;
    }
    FatalError("menu-index not found!");
    return 0;
}

namespace {

// The preview's --article: straight into the viewer, back to the menu from there.
void OpenDevStart() {
    std::string topic;
    int article = 0, page = 0;
    if (!TakeDevStart(&topic, &article, &page)) return;
    for (int n = 0; n < g_menu.topicCount; n++) {
        const int line = TopicLine(n);
        // Compares the line's key, not the value the menu shows; case doesn't matter, and the
        // first match opens.
        if (!NameEqualNoCase(g_config.lines[line].key, topic.c_str())) continue;
        RunViewerAt(line, article, page);
        return;
    }
    DevWarnOnce("--article: vork.cfg has no topic '" + topic + "'; the menu is shown");
}

}  // namespace

void RunMenu() {
    int selected = 0;
    // Only a pointer that moves while the menu shows picks a topic: one resting where it
    // was at start (the middle of a new full screen) must not choose what Enter opens.
    int lastMouseX = g_input.mouseX, lastMouseY = g_input.mouseY;
    bool pointerBaseline = g_input.pointerSeen != 0;
    g_input.wheel = 0;
    bool done = false;
    // Taken once for the whole run, so screenBuf must keep its storage while the menu is open.
    uint32_t* screen = g_app.screenBuf.data();
    const int pixelCount = g_app.screenWidth * g_app.screenHeight;
    // The first frame must not wait for input: the pointer may be outside the window, or
    // no hover event come at all (a browser), and the title's fade would stay on screen.
    g_display.redrawRequested = 1;
    OpenDevStart();

    while (!g_app.windowClosed && !done && !g_app.exitRequested) {
        // A running message needs a new frame each pass for its fade. MessageActive answers 1 once
        // more as it ends, which gives the frame that wipes the message.
        if (g_display.redrawRequested || MessageActive()) {
            DrawMenuBackground(screen);
            DrawMenu(screen, selected);
            DrawClock(screen, g_app.screenWidth, g_app.screenHeight, g_settings.clockX, g_settings.clockY);
            DrawMessage(screen);
            ShowScreenWords(MenuWords(selected));
            PresentFrame(screen, pixelCount);
            g_display.redrawRequested = 0;
        }

        PumpMessages();

        // The first sighting of the pointer only sets the base to compare with, so its arrival
        // doesn't count as a move.
        if (!pointerBaseline && g_input.pointerSeen) {
            pointerBaseline = true;
            lastMouseX = g_input.mouseX;
            lastMouseY = g_input.mouseY;
        }
        int hover = MenuHitTest(g_input.mouseX, g_input.mouseY);
        if (hover == -1) {
            RequestCursor(CURSOR_CODE_ARROW);
        } else {
            RequestCursor(CURSOR_CODE_HAND);
            // A resting pointer changes the cursor but not the selection; otherwise it would undo
            // each choice made by key or wheel.
            if (g_input.mouseX != lastMouseX || g_input.mouseY != lastMouseY) {
                selected = hover;
                g_display.redrawRequested = 1;
            }
        }
        lastMouseX = g_input.mouseX;
        lastMouseY = g_input.mouseY;

        if (g_input.clickX != -1) {
            int hit = MenuHitTest(g_input.clickX, g_input.clickY);
            // The click is used up before the viewer runs, and cleared again after it, so that
            // neither screen acts on a click meant for the other.
            g_input.clickX = g_input.clickY = -1;
            if (hit != -1) {
                RequestCursor(CURSOR_CODE_ARROW);
                selected = hit;
                g_display.redrawRequested = 1;
                RunViewer(TopicLine(hit));
                g_input.clickX = g_input.clickY = -1;
            }
        }

        if (g_input.wheel != 0) {
            // The inner max keeps the upper bound at 0 when there are no topics; std::clamp must
            // not get an upper bound below the lower one.
            selected = std::clamp(selected + g_input.wheel, 0, std::max(g_menu.topicCount - 1, 0));
            g_input.wheel = 0;
            g_display.redrawRequested = 1;
        }

        if (g_input.lastKey != 0) {
            g_display.redrawRequested = 1;
            switch (g_input.lastKey) {
                case 13:
                    // Cleared before the call, not only after the switch, so that the viewer
                    // doesn't find the key that opened it.
                    g_input.lastKey = 0;
                    RunViewer(TopicLine(selected));
                    break;
                case 27:
                    done = true;
                    break;
                case 38:
                    selected = std::max(selected - 1, 0);
                    break;
                case 40:
                    selected = std::min(selected + 1, g_menu.topicCount - 1);
                    break;
                case 80:
                    CycleVolume();
                    break;
                default:
                    // Codes 49 to 56 select tracks 0 to 7.
                    if (g_input.lastKey >= 49 && g_input.lastKey <= 56)
                        SelectTrack(static_cast<int>(g_input.lastKey) - 49);
                    break;
            }
            g_input.lastKey = 0;
        }

        if (PollDevChanges() != DEV_UNCHANGED) {
            // The configuration read again may hold fewer topics, so the selection is pulled back
            // to an entry that still exists.
            selected = std::clamp(selected, 0, std::max(g_menu.topicCount - 1, 0));
            g_display.redrawRequested = 1;
        }
        if (!g_display.redrawRequested) WaitIdle();
    }
    // Leaves the last menu picture in pageBuf, the buffer RunOutro makes its screen texture from;
    // pageBuf must be at least as large as screenBuf.
    std::copy(g_app.screenBuf.begin(), g_app.screenBuf.end(), g_app.pageBuf.begin());
}
