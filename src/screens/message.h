// The message overlay: a help picture or two text lines faded in and out over three
// seconds on top of the screen. The layer itself is g_app.messageBuf.
#pragma once

#include <cstdint>

#include "core/app_state.h"

constexpr int kMessageTicks = 150;

struct MessageOverlay {
    int messageKind = MESSAGE_NONE;
    int messageStart = 0;    // GetTicks at ShowMessage; 0 = no message
    char text[2][256] = {};  // the two lines of a text message, cut to fit
};

extern MessageOverlay g_message;
// No message shown or kept.
void ResetMessageState();

void ShowMessage(int kind, const char* line1, const char* line2);
// Mixes the layer into the target at the level its age gives.
void DrawMessage(uint32_t* target);
// 1 while a message runs, and once more on the call that ends it.
int MessageActive();
// Ends a running message at once.
void EndMessage();
// Strength of the layer (0..255) after t ticks.
int MessageLevel(int t);
