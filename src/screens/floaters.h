// The floaters of the viewer's hidden mode: up to 128 sprites drifting over the page.
#pragma once

#include <cstdint>
#include <vector>

#include "data/image.h"

constexpr int kFloaterCount = 128;

struct Floater {
    float x = 0, y = 0;    // top-left corner on the screen
    float vx = 0, vy = 0;  // pixels per second
    int mode = 0;          // 0 = along an axis, 1 = at a free angle
    float life = 0;        // seconds until the next motion
    const ImageData* sprite = nullptr;
};

struct FloaterState {
    Floater floaters[kFloaterCount];
    int enabled = 0;
    int screenW = 0, screenH = 0;
    int active = 4;
    float elapsed = 0;
    int saveBackground = 0;
    std::vector<uint32_t> background;
    float lastTime = 0;
    ImagePtr sprites[4];
};

extern FloaterState g_floaters;

void InitFloaters(int width, int height);
void FreeFloaters();
// Puts the floaters back on their circle off the screen, to start again from 4.
void ResetFloaters();
// FreeFloaters, and every floater and setting as before InitFloaters.
void ResetFloaterState();
// Moves the floaters to time t (seconds) and draws them into the target.
void StepFloaters(uint32_t* target, float t);
// Magenta becomes transparent (0), black stays visible as 1.
ImagePtr LoadKeyedSprite(const char* fileName);
void NewMotion(Floater* floater);
