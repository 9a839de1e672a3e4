// The reverb of the music channel: an eight-line feedback-delay network.
#pragma once

#include <vector>

struct AudioReverbParams {
    float inGain = 0.0f;     // dB, applied to the channel before the effect (dry and wet)
    float mix = 0.0f;        // dB, level of the reverberated signal; -96 or less silences it
    float time = 1000.0f;    // ms, time for the reverb to decay by 60 dB
    float hfRatio = 0.001f;  // high-frequency decay time as a fraction of `time`
};

constexpr int REVERB_LINES = 8;
constexpr int REVERB_DIFFUSERS = 4;

// Coefficients are computed on the main thread and copied in under the mixer lock.
struct AudioReverbCoeffs {
    float inGain = 1.0f;
    float wet = 0.0f;  // 0 = the network is not run at all
    // Each line's absorption filter: y = direct * x + smoothed * lp, lp = (1 - pole) x + pole lp.
    float lineDirect[REVERB_LINES] = {};
    float lineSmoothed[REVERB_LINES] = {};
    float pole = 0.0f;
};

struct AudioReverb {
    AudioReverbCoeffs coeffs;
    std::vector<float> lines[REVERB_LINES];
    int linePos[REVERB_LINES] = {};
    float lowpass[REVERB_LINES] = {};
    std::vector<float> diffusers[REVERB_DIFFUSERS];
    int diffuserPos[REVERB_DIFFUSERS] = {};
};

// Allocates the delay lines for the given output rate (main thread).
void ReverbInit(AudioReverb& reverb, int rate);
// Clamps the parameters to their ranges and computes the coefficients (no allocation).
AudioReverbCoeffs ReverbCoefficients(const AudioReverbParams& params, int rate);
// Clears the tail (no allocation).
void ReverbClear(AudioReverb& reverb);
// Processes interleaved stereo in place (no allocation).
void ReverbProcess(AudioReverb& reverb, float* stereo, int frames);
