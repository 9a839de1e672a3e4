#include "audio/reverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// How the four parameters map onto the network:
// - inGain (dB) scales the channel before anything else, so it lowers dry and wet alike.
// - time (ms) sets each line's loop gain g = 10^(-3 m / (rate * time)) for a line of m
//   samples: after `time` every path has passed enough loops to lose 60 dB. The feedback
//   matrix is a Householder reflection, which is lossless, so the lines alone set the decay.
// - hfRatio sets the decay of the highs to hfRatio * time. Each line's absorption filter
//   g (k + (1 - k) LP) mixes the line with a one-pole lowpass LP at 4 kHz; its gain falls
//   steadily from g at DC (decay `time`) to g_hf = 10^(-3 m / (rate * hfRatio * time)) at
//   Nyquist, k being solved for that. Its response stays inside a circle with diameter
//   [g_hf, g], so no frequency ever gains and the loop stays stable.
// - mix (dB) is the level of the wet output added to the dry one; at -96 dB and below the
//   network is bypassed and only the dry signal passes.
// The wet output is normalised by sqrt(1 - g^2) so that long and short times sound
// about equally loud.

namespace {

// Mutually prime lengths between 32 and 64 ms at 44100 Hz keep the echoes dense.
const int kLineLengths[REVERB_LINES] = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2797};
const int kDiffuserLengths[REVERB_DIFFUSERS] = {142, 107, 379, 277};
const float kDiffuserGain = 0.6f;
const float kWetLevel = 0.7f;
const double kCrossoverHz = 4000.0;

int ScaledLength(int length, int rate) {
    return std::max(1, int(std::lround(double(length) * rate / 44100.0)));
}

float DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace

void ReverbInit(AudioReverb& reverb, int rate) {
    for (int i = 0; i < REVERB_LINES; ++i) reverb.lines[i].assign(ScaledLength(kLineLengths[i], rate), 0.0f);
    for (int i = 0; i < REVERB_DIFFUSERS; ++i)
        reverb.diffusers[i].assign(ScaledLength(kDiffuserLengths[i], rate), 0.0f);
    ReverbClear(reverb);
}

AudioReverbCoeffs ReverbCoefficients(const AudioReverbParams& params, int rate) {
    float inGain = std::isfinite(params.inGain) ? std::clamp(params.inGain, -96.0f, 0.0f) : 0.0f;
    float mix = std::isfinite(params.mix) ? std::clamp(params.mix, -96.0f, 0.0f) : 0.0f;
    float time = std::isfinite(params.time) ? std::clamp(params.time, 0.001f, 3000.0f) : 1000.0f;
    float hfRatio = std::isfinite(params.hfRatio) ? std::clamp(params.hfRatio, 0.001f, 0.999f) : 0.5f;

    AudioReverbCoeffs c;
    c.inGain = DbToGain(inGain);
    double seconds = time / 1000.0;
    double pole = std::exp(-2.0 * std::numbers::pi * kCrossoverHz / rate);
    double lowpassAtNyquist = (1.0 - pole) / (1.0 + pole);
    c.pole = float(pole);
    double meanLength = 0;
    for (int i = 0; i < REVERB_LINES; ++i) {
        double m = ScaledLength(kLineLengths[i], rate);
        meanLength += m / double(REVERB_LINES);
        // In dB per pass; the ratio is taken in one power so tiny times underflow cleanly.
        double lossDb = -60.0 * m / (rate * seconds);
        double g = std::pow(10.0, lossDb / 20.0);
        double ratio = std::pow(10.0, lossDb * (1.0 / hfRatio - 1.0) / 20.0);
        double k = (ratio - lowpassAtNyquist) / (1.0 - lowpassAtNyquist);
        c.lineDirect[i] = float(g * k);
        c.lineSmoothed[i] = float(g * (1.0 - k));
    }
    if (mix > -96.0f) {
        double gMean = std::pow(10.0, -3.0 * meanLength / (rate * seconds));
        c.wet = float(DbToGain(mix) * kWetLevel * std::sqrt(std::max(0.0, 1.0 - gMean * gMean)));
    }
    return c;
}

void ReverbClear(AudioReverb& reverb) {
    for (int i = 0; i < REVERB_LINES; ++i) {
        std::fill(reverb.lines[i].begin(), reverb.lines[i].end(), 0.0f);
        reverb.linePos[i] = 0;
        reverb.lowpass[i] = 0.0f;
    }
    for (int i = 0; i < REVERB_DIFFUSERS; ++i) {
        std::fill(reverb.diffusers[i].begin(), reverb.diffusers[i].end(), 0.0f);
        reverb.diffuserPos[i] = 0;
    }
}

void ReverbProcess(AudioReverb& reverb, float* stereo, int frames) {
    const AudioReverbCoeffs& c = reverb.coeffs;
    if (c.wet == 0.0f || reverb.lines[0].empty()) {
        if (c.inGain != 1.0f)
            for (int i = 0; i < frames * 2; ++i) stereo[i] *= c.inGain;
        return;
    }
    // Locals, so that the compiler need not assume the output aliases the state.
    float* line[REVERB_LINES];
    int length[REVERB_LINES], pos[REVERB_LINES];
    float lowpass[REVERB_LINES], direct[REVERB_LINES], smoothed[REVERB_LINES];
    for (int i = 0; i < REVERB_LINES; ++i) {
        line[i] = reverb.lines[i].data();
        length[i] = int(reverb.lines[i].size());
        pos[i] = reverb.linePos[i];
        lowpass[i] = reverb.lowpass[i];
        direct[i] = c.lineDirect[i];
        smoothed[i] = c.lineSmoothed[i];
    }
    float* diffuser[REVERB_DIFFUSERS];
    int diffuserLength[REVERB_DIFFUSERS], diffuserPos[REVERB_DIFFUSERS];
    for (int k = 0; k < REVERB_DIFFUSERS; ++k) {
        diffuser[k] = reverb.diffusers[k].data();
        diffuserLength[k] = int(reverb.diffusers[k].size());
        diffuserPos[k] = reverb.diffuserPos[k];
    }
    const float inGain = c.inGain, wet = c.wet, pole = c.pole, unpole = 1.0f - c.pole;
    const float feedbackShare = 2.0f / float(REVERB_LINES);

    // In runs during which no line and no diffuser wraps, so the inner loop has no branches
    // and every line's arithmetic can go side by side.
    for (int done = 0; done < frames;) {
        int run = frames - done;
        for (int i = 0; i < REVERB_LINES; ++i) run = std::min(run, length[i] - pos[i]);
        for (int k = 0; k < REVERB_DIFFUSERS; ++k) run = std::min(run, diffuserLength[k] - diffuserPos[k]);
        float* at[REVERB_LINES];
        for (int i = 0; i < REVERB_LINES; ++i) at[i] = line[i] + pos[i];
        float* dat[REVERB_DIFFUSERS];
        for (int k = 0; k < REVERB_DIFFUSERS; ++k) dat[k] = diffuser[k] + diffuserPos[k];
        float* frame = stereo + 2 * done;
        for (int n = 0; n < run; ++n) {
            float left = frame[2 * n] * inGain;
            float right = frame[2 * n + 1] * inGain;

            float d = 0.5f * (left + right);
#pragma GCC unroll 8
            for (int k = 0; k < REVERB_DIFFUSERS; ++k) {
                float delayed = dat[k][n];
                float w = d + kDiffuserGain * delayed;
                d = delayed - kDiffuserGain * w;
                dat[k][n] = w;
            }

            float out[REVERB_LINES];
#pragma GCC unroll 8
            for (int i = 0; i < REVERB_LINES; ++i) {
                float x = at[i][n];
                lowpass[i] = unpole * x + pole * lowpass[i];
                out[i] = direct[i] * x + smoothed[i] * lowpass[i];
            }
            float sum = 0.0f;
#pragma GCC unroll 8
            for (int i = 0; i < REVERB_LINES; ++i) sum += out[i];
            float s = sum * feedbackShare;
#pragma GCC unroll 8
            for (int i = 0; i < REVERB_LINES; ++i) at[i][n] = out[i] - s + ((i & 2) ? -d : d);
            float wetLeft = out[0] - out[2] + out[4] - out[6];
            float wetRight = out[1] - out[3] + out[5] - out[7];
            frame[2 * n] = left + wet * wetLeft;
            frame[2 * n + 1] = right + wet * wetRight;
        }
        for (int i = 0; i < REVERB_LINES; ++i)
            if ((pos[i] += run) == length[i]) pos[i] = 0;
        for (int k = 0; k < REVERB_DIFFUSERS; ++k)
            if ((diffuserPos[k] += run) == diffuserLength[k]) diffuserPos[k] = 0;
        done += run;
    }

    for (int i = 0; i < REVERB_LINES; ++i) {
        reverb.linePos[i] = pos[i];
        reverb.lowpass[i] = lowpass[i];
    }
    for (int k = 0; k < REVERB_DIFFUSERS; ++k) reverb.diffuserPos[k] = diffuserPos[k];
}
