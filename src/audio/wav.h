// WAV samples decoded into float frames at the mixer's rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AudioSampleData {
    int channels = 0;           // 1 or 2
    std::vector<float> frames;  // interleaved when stereo, at the requested rate
    int FrameCount() const { return channels ? int(frames.size()) / channels : 0; }
};

// What DecodeWav takes, in the words of the messages that refuse a sample.
constexpr const char* kWavFormsTaken = "a PCM wav of 8 or 16 bits, mono or stereo";

// Format tags of WAV files that hold MPEG audio.
constexpr int kWavFormatMpeg = 0x50;
constexpr int kWavFormatMp3 = 0x55;

// A RIFF WAVE file as its chunks describe it, in whatever order they come.
struct WavLayout {
    bool wave = false;        // "RIFF" ... "WAVE"
    bool hasFormat = false;   // a "fmt " chunk was read
    int format = 0;           // the format tag; for an extensible file, its sub-format's
    bool extensible = false;  // tag 0xFFFE
    int channels = 0;
    int bits = 0;
    int blockAlign = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;  // the "data" chunk, cut to the file
    size_t dataSize = 0;
};
WavLayout ReadWavLayout(const unsigned char* bytes, size_t size);

// Reads uncompressed PCM WAV (8 or 16 bits, mono or stereo, any rate) from memory and
// resamples it to `rate`. Returns 0 for anything else or for a damaged file.
int DecodeWav(const unsigned char* bytes, size_t size, int rate, AudioSampleData& out);

// Why DecodeWav refuses the bytes, in words that follow the file's name ("is 24-bit with
// 2 channel(s)", "is a compressed WAV (IMA ADPCM)"); empty when it takes them.
std::string WavRefusal(const unsigned char* bytes, size_t size);
