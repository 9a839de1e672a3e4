// WAV samples decoded into float frames at the mixer's rate.
#pragma once

#include <cstddef>
#include <vector>

struct AudioSampleData {
    int channels = 0;           // 1 or 2
    std::vector<float> frames;  // interleaved when stereo, at the requested rate
    int FrameCount() const { return channels ? int(frames.size()) / channels : 0; }
};

// What DecodeWav takes, in the words of the messages that refuse a sample.
constexpr const char* kWavFormsTaken = "a PCM wav of 8 or 16 bits, mono or stereo";

// Reads uncompressed PCM WAV (8 or 16 bits, mono or stereo, any rate) from memory and
// resamples it to `rate`. Returns 0 for anything else or for a damaged file.
int DecodeWav(const unsigned char* bytes, size_t size, int rate, AudioSampleData& out);
