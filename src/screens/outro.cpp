/*
 * Plays the closing 3D scene with scrolling credits, optional picture and sound noise and a final
 * fade. RunOutro prepares the credits, samples, screen texture and black borders, then for each
 * frame renders the scene into the band between the borders, adds text and noise, fades, blends
 * and presents. The effects work in place on that band and take their chances from one shared
 * generator, so the order of the calls decides what each one draws. The scene's position comes
 * from the clock, not from a frame count.
 */
#include "screens/outro.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "data/code_pages.h"
#include "data/text_encoding.h"
#include "data/vfile.h"
#include "display/main_window.h"
#include "display/pixels.h"
#include "engine3d/pd3d.h"
#include "scene/keyframe.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"
#include "scene/scene_startup.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "text/font.h"

namespace {

uint32_t g_randomState = 1;

// Rendering, text and noise of one frame on the band; the trail and the fade follow.
struct OutroFrame {
    // Points into the frame's target buffer just past the upper border; it is not owned here.
    uint32_t* band;
    int width;
    int height;
};

// The first line starts at y 480 and climbs 0.7 pixels per scene frame, with 20 between lines: at
// frame 100 they stand at 410, 430 and so on. Lines end 20 pixels from the right edge, and those
// outside 0 to 489 are skipped.
void DrawCredits(const OutroFrame& f, const std::vector<TextLine>& lines, float frame) {
    // The target changes with the blur setting, so it is set on every frame; font, size and colour
    // stay as RunOutro chose them.
    SetTextTarget(f.band, f.width, f.height);
    int y = 480 - int(frame * 0.7f);
    for (const TextLine& line : lines) {
        if (y >= 0 && y < 490) Write(line.data(), f.width - TextWidth(line.data()) - 20, y);
        y += 20;
    }
}

void AddNoise(const OutroFrame& f, const SoundEffect noise[4]) {
    if (OutroRand() % 3 == 0) GreyFromBlue(f.band, f.width, f.height);
    // The rest runs on one frame in six on average, which makes the disturbance come in bursts.
    if (OutroRand() % 6 != 0) return;
    const SoundEffect& sound = noise[OutroRand() % 4];
    if (sound.sample && g_app.soundWanted && g_app.soundRunning) PlaySample(sound);
    if (OutroRand() % 3 == 0) DarkenRandomLevel(f.band, f.width, f.height, 30);
    if (OutroRand() % 2 == 0) Posterize(f.band, f.width, f.height);
    for (int i = 0; i < 8; ++i) {
        // Of the seven values three darken, two smear and two shift.
        int m = OutroRand() % 7;
        if (m <= 2) {
            DarkenRandomRun(f.band, f.width, f.height, 60, 10000);
        } else if (m <= 4) {
            SmearStrip(f.band, f.width, f.height, 20);
        } else {
            ShiftRun(f.band, f.width, f.height, 40, 70000);
        }
    }
}

}  // namespace

void SeedOutroRandom(unsigned seed) {
    g_randomState = seed;
}

int OutroRand() {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The result is bits 16
    // to 30, so 0 to 32767: a state of 1 becomes 2745024 and returns 41.
    g_randomState = g_randomState * 214013u + 2531011u;
    return int(g_randomState >> 16 & 0x7FFF);
}

int Rand32() {
    // Two draws in separate statements, so the upper one is surely taken first. The largest sum is
    // 0x7FFF7FFF, so it never overflows or turns negative, and the remainders taken from it can
    // serve as offsets.
    int high = OutroRand() & 0x7FFF;
    return (high << 16) + OutroRand();
}

// Leaves a band of at least 20 rows: at height 480 the border ends at 230. The height must be 20
// or more, or the bounds of std::clamp would cross.
int OutroBorder(int configured, int screenHeight) {
    return std::clamp(configured, 0, screenHeight / 2 - 10);
}

// Scales the picture to 512 x 256 by taking the nearest earlier pixel, and stores it upside down:
// picture row 0 lands in texel row 255. The min calls hold the summed float steps inside the
// picture.
void MakeScreenTexture(uint32_t* texels, const uint32_t* picture, int width, int height) {
    const float rowStep = float(height) / 256.0f;
    const float colStep = float(width) / 512.0f;
    float fy = 0;
    for (int j = 0; j < 256; ++j, fy += rowStep) {
        int row = std::min(int(fy), height - 1);
        uint32_t* out = texels + size_t(255 - j) * 512;
        const uint32_t* in = picture + size_t(row) * size_t(width);
        float fx = 0;
        for (int i = 0; i < 512; ++i, fx += colStep) out[i] = in[std::min(int(fx), width - 1)];
    }
}

int ReadTextLines(const char* name, std::vector<TextLine>* lines) {
    lines->clear();
    if (!name || !name[0]) return 0;
    std::vector<unsigned char> bytes;
    if (!VLoadFile(name, &bytes)) return 0;
    if (!ReaderTextOf(&bytes)) {
        std::fprintf(stderr, "vork: credits '%s' %s; the outro shows none\n", Utf8OfMixedText(name).c_str(),
                     kUtf16Refusal);
        return 0;
    }
    size_t feeds = size_t(std::count(bytes.begin(), bytes.end(), '\n'));
    // One line more than there are line feeds, so text after the last feed has a place; an empty
    // file still gives one empty line.
    lines->assign(feeds + 1, TextLine{});
    size_t line = 0, length = 0;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            ++line;
            // Carriage returns are dropped, and so is what a line holds beyond 255 bytes.
            length = 0;
        } else if (c != '\r' && length < 255) {
            (*lines)[line][length++] = char(c);
        }
    }
    return int(lines->size());
}

void GreyFromBlue(uint32_t* band, int w, int h) {
    const size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i) {
        uint32_t b = band[i] & 0xFF;
        band[i] = b << 16 | b << 8 | b;
    }
}

void DarkenRandomLevel(uint32_t* band, int w, int h, int limit) {
    if (limit < 0) return;
    limit = std::min(limit, 255);
    int level = limit > 0 ? OutroRand() % limit : 0;
    DarkenBuffer(band, w * h, level);
}

// Clears the low bits of each channel and then sets them all to 1. Level 11 gives a shift of 3,
// and blue loses one bit more: keep is 0xF8F8F0 and fill 0x07070F, so black turns into 0x07070F.
void Posterize(uint32_t* band, int w, int h) {
    int level = OutroRand() % 12 + 10;
    int shift = level / 3;
    uint32_t rg = (255u << shift) & 255u;
    uint32_t b = (255u << (shift + (level % 3 == 2 ? 1 : 0))) & 255u;
    uint32_t keep = rg << 16 | rg << 8 | b;
    uint32_t fill = (~keep) & 0x00FFFFFF;
    const size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i) band[i] = (band[i] & keep) | fill;
}

void DarkenRandomRun(uint32_t* band, int w, int h, int levelLimit, int lengthLimit) {
    const int n = w * h;
    if (n <= 100 || levelLimit <= 0 || lengthLimit <= 0) return;
    // The start lies at least 101 pixels before the end, and room stops the run before the last
    // pixel, so darkening stays inside the band.
    int e = Rand32() % (n - 100);
    int room = std::min(n - e - 1, lengthLimit);
    if (room <= 0) return;
    int f = Rand32() % room;
    // The length is rounded down to an even number; runs of 0 or 1 are skipped.
    if (f > 1) DarkenBuffer(band + e, f & ~1, OutroRand() % levelLimit);
}

void SmearStrip(uint32_t* band, int w, int h, int heightLimit) {
    const int n = w * h;
    // The last offset that still has heightLimit + 1 full rows from it to the end, more than the
    // fewer than heightLimit rows copied below.
    const int limit = w * (h - heightLimit - 1);
    if (n <= 0 || heightLimit <= 0 || limit < 0 || w < 5) return;
    int x = OutroRand() % w;
    int y = OutroRand() % h;
    int f = Rand32() % n;
    // A few draws find an offset in range; past that the offset is folded into it.
    for (int tries = 0; f > limit && tries < 64; ++tries) f = Rand32() % n;
    if (f > limit) f %= limit + 1;
    int k = OutroRand() % heightLimit;
    if (k <= 0) return;
    int stripWidth = OutroRand() % 2 ? w - 4 : w - 2;
    BlitAdditive(band, w, h, x, y, band + f, stripWidth, k);
}

void ShiftRun(uint32_t* band, int w, int h, int offsetLimit, int lengthLimit) {
    const int n = w * h;
    if (n <= 10 || offsetLimit <= 0 || lengthLimit <= 0) return;
    int i = Rand32() % n;
    int count = OutroRand() % lengthLimit;
    int o = OutroRand() % offsetLimit;
    // Keeps the last pixel read, i + count - 1 + o, at n - 11 or less; near the end count drops to
    // 0 or below and nothing moves.
    count = std::min(count, n - 10 - i - o);
    if (o < 1 || count <= 0) return;
    // Runs upward, so each source pixel lies ahead of the writes and is read before it is
    // overwritten.
    for (int p = i; p < i + count; ++p) band[p] = band[p + o];
}

void RunOutro() {
    const int t0 = GetTicks();
    const int w = g_app.screenWidth, h = g_app.screenHeight;
    const int count = w * h;
    if (g_app.screenBuf.size() < size_t(count) || g_app.pageBuf.size() < size_t(count)) return;
    const int border = OutroBorder(g_settings.outroBorder, h);
    const int bandHeight = h - 2 * border;
    std::vector<TextLine> lines;
    ReadTextLines(g_settings.outroScroller, &lines);

    SoundEffect noise[4];
    // Without sound the entries keep no sample, which AddNoise checks for; the picture noise runs
    // all the same.
    if (g_settings.outroLowq && g_app.soundWanted && g_app.soundRunning) {
        const char* names[4] = {"noise1.wav", "noise2.wav", "noise3.wav", "noise4.wav"};
        for (int i = 0; i < 4; ++i) LoadSample(noise[i], names[i]);
    }
    if (!lines.empty()) {
        ResetText(g_app.pageBuf.data(), w, bandHeight);
        SelectFont("verdana", 0, 0, 0);
        SetTextSize(10);
        SetTextColor(255, 255, 255);
    }

    RequestCursor(CURSOR_CODE_ARROW);
    rend3ds* renderer = g_scene.sceneRenderer.get();
    if (g_app.snapshotTexels.size() >= 512 * 256) {
        // Must come before the borders are blackened below, or they would show up in the texture.
        MakeScreenTexture(g_app.snapshotTexels.data(), g_app.pageBuf.data(), w, h);
        if (renderer && renderer->screenTexture && g_app.textureManager) {
            g_app.textureManager->ReloadTexture(renderer->screenTexture, g_app.snapshotTexels.data());
        }
    }
    if (border > 0) {
        // Both buffers get the borders once, because rendering, credits and noise touch only the
        // band between them.
        for (FrameBuffer* b : {&g_app.screenBuf, &g_app.pageBuf}) {
            std::fill(b->begin(), b->begin() + ptrdiff_t(border) * w, 0u);
            std::fill(b->end() - ptrdiff_t(border) * w, b->end(), 0u);
        }
    }

    p3DS* scene = g_scene.scene.get();
    pd3D* device = g_app.device.get();
    const float sceneLength = scene ? float(scene->frameCount) : 0.0f;
    const float speedFactor = float(std::max(g_settings.outroSpeed, 1)) * 0.01f;
    pdMatrix identity;
    if (device) device->CreateIdentityMatrix(identity);
    bool fading = false;
    int fadeStart = 0;

    if (sceneLength > 0 && renderer && device) {
        while (!g_app.windowClosed) {
            // With a frame rate of 30 and a speed of 100, 100 ticks give 100 * 30 * 1 * 0.02 =
            // frame 60. A slow machine skips frames and the outro keeps its length.
            const float frame = float(TicksSince(t0)) * scene->frameRate * speedFactor * 0.02f;
            if (frame >= sceneLength) break;
            // With blur the new frame is built in pageBuf and averaged with screenBuf, which still
            // holds the earlier frames as a trail.
            FrameBuffer& target = g_settings.outroBlur ? g_app.pageBuf : g_app.screenBuf;
            OutroFrame f{target.data() + size_t(border) * size_t(w), w, bandHeight};

            if (g_settings.outroBack == -1) {
                device->StartRenderNoBack(f.band, w, bandHeight);
            } else {
                device->StartRenderColorBack(f.band, uint32_t(g_settings.outroBack), w, bandHeight);
            }
            eval3ds(*scene, frame);
            morph3ds(*scene);
            setCamera3ds(*renderer, device, *scene, 0, 1.0f, identity);
            draw3ds(*renderer, device, *scene);
            device->EndRender();

            if (!lines.empty()) DrawCredits(f, lines, frame);
            if (g_settings.outroLowq) AddNoise(f, noise);

            if (fading) {
                // The fade gains 2 levels per tick, so after 128 ticks it passes 255 and ends the
                // outro.
                int l = 2 * TicksSince(fadeStart);
                if (l > 255) break;
                DarkenBuffer(target.data(), count, l);
                if (g_app.soundRunning) SetMusicFade(1.0f - float(l) / 255.0f);
            } else if ((sceneLength - frame) / speedFactor < 128.0f) {
                fading = true;
                fadeStart = GetTicks();
            }
            if (g_settings.outroBlur) AverageBuffers(g_app.screenBuf.data(), g_app.pageBuf.data(), count);
            PresentFrame(g_app.screenBuf.data(), count);
            PumpMessages();
            // The first key starts the fade early; a key during the fade ends the outro at once.
            if (g_input.lastKey) {
                g_input.lastKey = 0;
                if (fading) break;
                fading = true;
                fadeStart = GetTicks();
            }
        }
    }
    for (SoundEffect& s : noise) FreeSample(s);
}
