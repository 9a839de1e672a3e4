/*
 * Moves a growing swarm of sprites over a still picture and draws them into the caller's buffer.
 * InitFloaters loads the sprites and sets g_floaters.enabled last, so after a failed load
 * StepFloaters keeps time but draws nothing. Each step moves the active floaters by the time
 * passed, restores the saved picture and blits them over it. ResetFloaters starts the swarm again
 * and has the next step save a new picture.
 */
#include "screens/floaters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/pixels.h"

FloaterState g_floaters;

namespace {

constexpr float kTwoPi = 6.283185f;

// Values 0..32767, the range the motion rules are written for.
int EffectRand() {
    return std::rand() & 0x7FFF;
}

float RandomAngle() {
    return static_cast<float>(EffectRand() % 10000) * 0.0001f * kTwoPi;
}

}  // namespace

ImagePtr LoadKeyedSprite(const char* fileName) {
    ImagePtr image = LoadImage(fileName);
    if (!image || image->pixels.empty()) return nullptr;
    // Each pixel takes one branch, so a magenta pixel just set to 0 is not then turned into the
    // visible 1.
    for (uint32_t& p : image->pixels) {
        if (p == 0) {
            p = 1;
        } else if (p == 0x00FF00FF) {
            p = 0;
        }
    }
    return image;
}

// Draws a speed of 100 to 600 in steps of 100 and a life of 1 to 3 seconds.
void NewMotion(Floater* f) {
    static const float kDirections[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    float speed = static_cast<float>((EffectRand() % 6 + 1) * 100);
    float angle = RandomAngle();
    int k = EffectRand() % 4;
    f->life = static_cast<float>(EffectRand() % 3 + 1);
    f->mode = EffectRand() % 2;
    if (f->mode == 0) {
        f->vx = speed * kDirections[k][0];
        f->vy = speed * kDirections[k][1];
    } else {
        f->vx = speed * std::cos(angle);
        f->vy = speed * std::sin(angle);
    }
}

void InitFloaters(int width, int height) {
    FloaterState& s = g_floaters;
    s.screenW = width;
    s.screenH = height;
    s.enabled = 0;
    static const char* const kNames[4] = {"bubbletier1.bmp", "bubbletier2.bmp", "bobble1.bmp", "bobble2.bmp"};
    for (int i = 0; i < 4; i++) {
        s.sprites[i] = LoadKeyedSprite(kNames[i]);
        if (!s.sprites[i]) return;
    }
    if (width <= 0 || height <= 0) return;
    for (int i = 0; i < kFloaterCount; i++) {
        Floater& f = s.floaters[i];
        // A plain pointer into s.sprites, which must keep the image alive; FreeFloaters clears
        // these pointers before it drops the images.
        f.sprite = s.sprites[i % 4].get();
        f.x = static_cast<float>(EffectRand() % width);
        f.y = static_cast<float>(EffectRand() % height);
        f.mode = 0;
        NewMotion(&f);
    }
    s.active = 4;
    s.elapsed = 0;
    s.lastTime = 0;
    s.background.assign(static_cast<size_t>(width) * height, 0);
    ResetFloaters();
    s.enabled = 1;
}

void FreeFloaters() {
    FloaterState& s = g_floaters;
    if (!s.enabled) return;
    s.background.clear();
    s.background.shrink_to_fit();
    for (Floater& f : s.floaters) f.sprite = nullptr;
    for (ImagePtr& sprite : s.sprites) sprite.reset();
    s.enabled = 0;
}

void ResetFloaters() {
    FloaterState& s = g_floaters;
    // A radius of width plus height exceeds the screen's diagonal, so every point of the circle is
    // off the screen: 640 x 480 gives 1120 against 800. The wrap in StepFloaters then brings the
    // floaters to an edge.
    float r = static_cast<float>(s.screenW + s.screenH);
    for (Floater& f : s.floaters) {
        float angle = RandomAngle();
        f.x = r * std::cos(angle);
        f.y = r * std::sin(angle);
    }
    s.saveBackground = 1;
    s.elapsed = 0;
    // The next step starts the time again: a viewer run counts its time from its own start,
    // and a step from a later time of an earlier run would go back.
    s.lastTime = 0;
}

void ResetFloaterState() {
    FreeFloaters();
    g_floaters = FloaterState{};
}

void StepFloaters(uint32_t* target, float t) {
    FloaterState& s = g_floaters;
    // Time that went back (a caller's clock started again) moves nothing.
    if (s.lastTime == 0 || t < s.lastTime) s.lastTime = t;
    float dt = t - s.lastTime;
    s.lastTime = t;
    if (!s.enabled) return;

    s.elapsed += dt;
    // One floater joins every two seconds: 9 are active after 10 seconds, all 128 after 248.
    s.active = std::min(4 + static_cast<int>(std::trunc(s.elapsed / 2)), kFloaterCount);
    for (int i = 0; i < s.active; i++) {
        Floater& f = s.floaters[i];
        f.x += dt * f.vx;
        f.y += dt * f.vy;
        f.life -= dt;
        if (f.life < 0) NewMotion(&f);
        float w = static_cast<float>(f.sprite->width);
        float h = static_cast<float>(f.sprite->height);
        if (f.x < -w) {
            f.x = static_cast<float>(s.screenW);
        } else if (f.x > static_cast<float>(s.screenW)) {
            f.x = -w;
        }
        if (f.y < -h) {
            f.y = static_cast<float>(s.screenH);
        } else if (f.y > static_cast<float>(s.screenH)) {
            f.y = -h;
        }
    }

    const size_t pixels = s.background.size();
    // The first step after a reset takes the target as the clean picture, so it must hold the page
    // without floaters and at least screenW * screenH pixels. Later steps copy it back, which
    // wipes the sprites of the step before.
    if (s.saveBackground) {
        std::copy(target, target + pixels, s.background.begin());
        s.saveBackground = 0;
    } else {
        std::copy(s.background.begin(), s.background.end(), target);
    }
    for (int i = 0; i < s.active; i++) {
        const Floater& f = s.floaters[i];
        BlitTransparent(target, s.screenW, s.screenH, static_cast<int>(f.x), static_cast<int>(f.y),
                        f.sprite->pixels.data(), f.sprite->width, f.sprite->height);
    }
}
