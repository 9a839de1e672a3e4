/*
 * Keeps one timed message and fades it over the screen. ShowMessage paints the layer in
 * g_app.messageBuf once and notes the tick; DrawMessage then works out the strength from the age
 * alone, so frames may come at any rate. A new message replaces the running one. Loops ask
 * MessageActive whether to keep drawing, and that call also retires an old message.
 */
#include "screens/message.h"

#include <algorithm>
#include <cstdio>

#include "core/app_state.h"
#include "core/input.h"
#include "display/pixels.h"
#include "text/font.h"

MessageOverlay g_message;

void ResetMessageState() {
    g_message = MessageOverlay{};
}

namespace {

// 0 means "no message", so a start at tick 0 is kept one tick earlier.
int StartValue(int ticks) {
    return ticks == 0 ? -1 : ticks;
}

void ClearLayer() {
    std::fill(g_app.messageBuf.begin(), g_app.messageBuf.end(), 0u);
}

void WriteCentred(const char* text, int y) {
    int width = TextWidth(text);
    int x = g_app.screenWidth / 2 - width / 2;
    // A line wider than the screen starts at the left edge, so its beginning stays visible.
    if (width > g_app.screenWidth) x = 0;
    Write(text, x, y);
}

}  // namespace

// Rises for 50 ticks, holds until 100 and falls to 0 at 150: t = 25 gives 127, t = 125 gives 128.
// The clamp turns a negative age into 0.
int MessageLevel(int t) {
    int level = 0;
    if (t <= 50) {
        level = t * 255 / 50;
    } else if (t <= 100) {
        level = 255;
    } else if (t <= kMessageTicks) {
        level = (100 - t) * 255 / 50 + 255;
    }
    return std::clamp(level, 0, 255);
}

void ShowMessage(int kind, const char* line1, const char* line2) {
    const int w = g_app.screenWidth;
    const int h = g_app.screenHeight;
    if (g_app.messageBuf.size() < static_cast<size_t>(w) * h)
        g_app.messageBuf.assign(static_cast<size_t>(w) * h, 0);
    if (kind == MESSAGE_HELP) {
        ClearLayer();
        // A help picture of another size is centred and clipped.
        if (const ImageData* help = g_app.picHelpOverlay.get(); help && !help->pixels.empty()) {
            BlitCopy(g_app.messageBuf.data(), w, h, (w - help->width) / 2, (h - help->height) / 2,
                     help->pixels.data(), help->width, help->height);
        }
    } else if (kind == MESSAGE_TEXT) {
        ClearLayer();
        ResetText(g_app.messageBuf.data(), w, h);
        SelectFont("Verdana", 1, 0, 0);
        SetTextSize(16);
        SetTextColor(255, 255, 255);
        WriteCentred(line1 ? line1 : "", h / 2 - 15);
        WriteCentred(line2 ? line2 : "", h / 2 + 15);
        std::snprintf(g_message.text[0], sizeof g_message.text[0], "%s", line1 ? line1 : "");
        std::snprintf(g_message.text[1], sizeof g_message.text[1], "%s", line2 ? line2 : "");
    } else {
        kind = MESSAGE_NONE;
    }
    g_message.messageKind = kind;
    g_message.messageStart = StartValue(GetTicks());
}

void DrawMessage(uint32_t* target) {
    const int count = g_app.screenWidth * g_app.screenHeight;
    if (g_message.messageStart == 0 || g_app.messageBuf.size() < static_cast<size_t>(count)) return;
    int level = MessageLevel(GetTicks() - g_message.messageStart);
    // The second weight drops by a quarter of the level, from 255 to 192 at full strength.
    MixBuffers(target, g_app.messageBuf.data(), level, 255 - level / 4, count);
}

int MessageActive() {
    if (g_message.messageStart == 0) return 0;
    if (GetTicks() - g_message.messageStart > kMessageTicks) g_message.messageStart = 0;
    return 1;
}

void EndMessage() {
    // Ages the message instead of clearing it, so MessageActive still reports the end and the
    // caller draws a frame without it. A start of 150 would become 0, which StartValue turns into
    // -1.
    if (g_message.messageStart != 0)
        g_message.messageStart = StartValue(g_message.messageStart - kMessageTicks);
}
