// Sound effects: 8-bit mono WAV files for page, article and back, and the outro's noise1..4.
#include <algorithm>
#include <cmath>

#include "demogen.h"

namespace {
constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

void WriteWav8(const std::string& path, const std::vector<float>& samples) {
    Bytes b = {'R', 'I', 'F', 'F'};
    PutU32(b, uint32_t(36 + samples.size() + samples.size() % 2));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(b, 16);
    PutU16(b, 1);  // PCM
    PutU16(b, 1);  // mono
    PutU32(b, kRate);
    PutU32(b, kRate);  // bytes per second
    PutU16(b, 1);      // block align
    PutU16(b, 8);      // bits per sample
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutU32(b, uint32_t(samples.size()));
    for (float s : samples) b.push_back(uint8_t(std::clamp(int(std::lround(s * 127.0f)) + 128, 0, 255)));
    if (samples.size() % 2) b.push_back(128);  // RIFF chunks are word aligned
    if (!WriteFile(path, b)) Fail("cannot write %s", path.c_str());
}

std::vector<float> Samples(float seconds) {
    return std::vector<float>(size_t(seconds * kRate));
}

// A paper-like swish: noise through a band that sweeps upward, soft attack.
std::vector<float> PageTurn() {
    auto s = Samples(0.22f);
    Rng rng(11);
    float low = 0, band = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / float(s.size());
        float f = 0.05f + 0.35f * t;  // state-variable filter cutoff
        float in = rng.Signed();
        float high = in - low - 0.6f * band;
        band += f * high;
        low += f * band;
        float env = std::min(1.0f, t * 12.0f) * (1.0f - t) * (1.0f - t);
        s[i] = band * env * 1.6f;
    }
    return s;
}

// Two short rising tones.
std::vector<float> ArticleBlip() {
    auto s = Samples(0.16f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float f = t < 0.07f ? 660.0f : 990.0f;
        float local = t < 0.07f ? t : t - 0.07f;
        float env = std::exp(-local * 30.0f) * std::min(1.0f, local * 400.0f);
        s[i] = 0.7f * env * std::sin(2 * kPi * f * t) + 0.15f * env * std::sin(4 * kPi * f * t);
    }
    return s;
}

// A falling glide.
std::vector<float> BackGlide() {
    auto s = Samples(0.24f);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / float(s.size());
        float f = 880.0f * std::pow(0.5f, t * 1.5f);
        phase += 2 * kPi * f / kRate;
        float env = std::min(1.0f, t * 50.0f) * (1.0f - t);
        s[i] = 0.6f * env * (std::sin(phase) + 0.3f * std::sin(3 * phase));
    }
    return s;
}

// The outro's picture noise sounds: four kinds of broken signal.
std::vector<float> Noise(int kind) {
    auto s = Samples(0.25f + 0.1f * float(kind));
    Rng rng(uint32_t(100 + kind));
    float held = 0, lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / float(s.size());
        float env = std::min(1.0f, t * 30.0f) * (1.0f - t);
        float v = 0;
        switch (kind) {
            case 1:  // white static
                v = rng.Signed();
                break;
            case 2:  // crackle: sparse clicks
                v = rng.Unit() < 0.03f ? rng.Signed() : 0.0f;
                lp += (v - lp) * 0.5f;
                v = lp * 3.0f;
                break;
            case 3:  // mains buzz under hiss
                v = 0.6f * (std::fmod(float(i) * 100.0f / kRate, 1.0f) < 0.5f ? 1.0f : -1.0f) +
                    0.3f * rng.Signed();
                break;
            default:  // bit-crushed digital noise, sample and hold
                if (i % 37 == 0) held = rng.Signed();
                v = held;
                break;
        }
        s[i] = std::clamp(v * env * 0.8f, -1.0f, 1.0f);
    }
    return s;
}
}  // namespace

void MakeSounds(const OutputDirs& dirs) {
    WriteWav8(dirs.files + "/page.wav", PageTurn());
    WriteWav8(dirs.files + "/article.wav", ArticleBlip());
    WriteWav8(dirs.files + "/back.wav", BackGlide());
    for (int k = 1; k <= 4; ++k) WriteWav8(dirs.files + "/noise" + std::to_string(k) + ".wav", Noise(k));
}
