// Sound files made by the tests themselves: a tiny MOD, WAV files and an MP3 via lame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "../support/portable.h"
#include "../support/scratch.h"

namespace audio_fixtures {

using Bytes = std::vector<unsigned char>;

inline void Put16le(Bytes& b, int v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void Put32le(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
inline void Put16be(Bytes& b, int v) {
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
}

// One MOD cell: sample number, Amiga period, effect and its parameter.
inline void PutCell(Bytes& b, int sample, int period, int effect, int param) {
    b.push_back((sample & 0xF0) | ((period >> 8) & 0x0F));
    b.push_back(period & 0xFF);
    b.push_back(((sample & 0x0F) << 4) | (effect & 0x0F));
    b.push_back(param & 0xFF);
}

// A 4-channel "M.K." module of one pattern, 16 rows at speed 2 (0.64 s):
// rows 0-7 sound a looping sine sample, row 8 sets the volume to 0 (silence until the
// end), row 15 breaks back to the start. So a looping player sounds in the first half of
// every 0.64 s period and is silent in the second half.
constexpr double kModPeriodSeconds = 0.64;

inline Bytes MakeTestMod() {
    Bytes b(20, 0);  // title
    const int sampleWords = 32;
    for (int s = 0; s < 31; ++s) {
        Bytes name(22, 0);
        b.insert(b.end(), name.begin(), name.end());
        Put16be(b, s == 0 ? sampleWords : 0);
        b.push_back(0);                        // finetune
        b.push_back(s == 0 ? 64 : 0);          // volume
        Put16be(b, 0);                         // repeat start
        Put16be(b, s == 0 ? sampleWords : 1);  // repeat length
    }
    b.push_back(1);    // song length
    b.push_back(127);  // restart byte
    for (int i = 0; i < 128; ++i) b.push_back(0);
    for (char c : std::string("M.K.")) b.push_back(c);
    for (int row = 0; row < 64; ++row) {
        if (row == 0) {
            PutCell(b, 1, 428, 0, 0);
            PutCell(b, 0, 0, 0xF, 2);  // speed 2
            PutCell(b, 1, 428, 0, 0);
            PutCell(b, 0, 0, 0, 0);
        } else if (row == 8) {
            PutCell(b, 0, 0, 0xC, 0);
            PutCell(b, 0, 0, 0, 0);
            PutCell(b, 0, 0, 0xC, 0);
            PutCell(b, 0, 0, 0, 0);
        } else if (row == 15) {
            PutCell(b, 0, 0, 0, 0);
            PutCell(b, 0, 0, 0, 0);
            PutCell(b, 0, 0, 0, 0);
            PutCell(b, 0, 0, 0xD, 0);  // break to the next (the first) order
        } else {
            for (int ch = 0; ch < 4; ++ch) PutCell(b, 0, 0, 0, 0);
        }
    }
    for (int i = 0; i < sampleWords * 2; ++i)
        b.push_back(
            uint8_t(int8_t(std::lround(100 * std::sin(2 * std::numbers::pi * i / (sampleWords * 2))))));
    return b;
}

// A PCM WAV; `value(frame, channel)` gives samples in -1..1.
inline Bytes MakeWav(int bits, int channels, int rate, int frames,
                     const std::function<double(int, int)>& value) {
    Bytes data;
    for (int f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch) {
            double v = std::fmax(-1.0, std::fmin(1.0, value(f, ch)));
            if (bits == 8)
                data.push_back(uint8_t(std::lround(128 + v * 127)));
            else
                Put16le(data, int(std::lround(v * 32767)) & 0xFFFF);
        }
    Bytes b;
    for (char c : std::string("RIFF")) b.push_back(c);
    Put32le(b, uint32_t(36 + data.size()));
    for (char c : std::string("WAVEfmt ")) b.push_back(c);
    Put32le(b, 16);
    Put16le(b, 1);
    Put16le(b, channels);
    Put32le(b, rate);
    Put32le(b, rate * channels * bits / 8);
    Put16le(b, channels * bits / 8);
    Put16le(b, bits);
    for (char c : std::string("data")) b.push_back(c);
    Put32le(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// WAVE_FORMAT_EXTENSIBLE, with the sub-format GUID of PCM or of floating point.
inline Bytes MakeExtensibleWav(int subFormat, int bits) {
    Bytes wav = MakeWav(bits == 8 ? 8 : 16, 2, 44100, 10, [](int, int) { return 0.25; });
    Bytes fmt;
    Put16le(fmt, 0xFFFE);
    Put16le(fmt, 2);
    Put32le(fmt, 44100);
    Put32le(fmt, 44100 * 2 * bits / 8);
    Put16le(fmt, 2 * bits / 8);
    Put16le(fmt, bits);
    Put16le(fmt, 22);    // extension size
    Put16le(fmt, bits);  // valid bits
    Put32le(fmt, 3);     // front left and right
    Put16le(fmt, subFormat);
    for (int b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        fmt.push_back(b);
    Bytes out(wav.begin(), wav.begin() + 12);
    for (char c : std::string("fmt ")) out.push_back(c);
    Put32le(out, uint32_t(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    out.insert(out.end(), wav.begin() + 36, wav.end());
    return out;
}

// A canonical WAV of MakeWav with its data chunk moved before its format chunk.
inline Bytes DataBeforeFormat(const Bytes& wav) {
    Bytes out(wav.begin(), wav.begin() + 12);
    out.insert(out.end(), wav.begin() + 36, wav.end());         // data
    out.insert(out.end(), wav.begin() + 12, wav.begin() + 36);  // fmt
    return out;
}

inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `frames` stereo frames at `rate` Hz of `value(frame, channel)` encoded by lame at that
// rate, constant bit rate; empty when lame is missing.
inline Bytes EncodeMp3(int rate, int frames, const std::function<double(int, int)>& value, int kbps = 128) {
    const std::string dir = vtest::MakeScratchFolder("vork-mp3", "lame").string();
    std::string wav = dir + "/tone.wav", mp3 = dir + "/tone.mp3";
    WriteFileBytes(wav, MakeWav(16, 2, rate, frames, value));
    char khz[16];
    std::snprintf(khz, sizeof khz, "%g", rate / 1000.0);
    std::string command =
        "lame --quiet -b " + std::to_string(kbps) + " --resample " + khz + " '" + wav + "' '" + mp3 + "'";
    Bytes bytes = std::system(command.c_str()) == 0 ? ReadFileBytes(mp3) : Bytes();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return bytes;
}

// A stereo sine of `seconds` encoded by lame.
inline Bytes MakeMp3(double seconds, double hz, int rate = 44100) {
    return EncodeMp3(rate, int(seconds * rate),
                     [&](int f, int) { return 0.5 * std::sin(2 * std::numbers::pi * hz * f / rate); });
}

// The MP3 with the frame count of its lame info header made about two billion: a stream
// that trusts it would scan far past its end. Empty when it has no such header.
inline Bytes WithHugeFrameCount(Bytes mp3) {
    std::string text(mp3.begin(), mp3.begin() + std::min<size_t>(mp3.size(), 200));
    size_t tag = text.find("Info");
    if (tag == std::string::npos || tag + 12 > mp3.size() || !(mp3[tag + 7] & 1)) return {};
    for (int i = 0; i < 4; ++i) mp3[tag + 8 + i] = i == 0 ? 0x7F : 0xFF;
    return mp3;
}

// Root mean square of one channel of interleaved stereo over [from, to) frames.
inline double Rms(const std::vector<float>& stereo, int from, int to, int channel = 0) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

}  // namespace audio_fixtures
