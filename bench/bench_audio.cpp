// Processor time of the mixer per second of output. Each iteration mixes one second at
// 44100 Hz in device-sized blocks; "percent_of_real_time" is that time as a share of the
// second it plays for, on one core. OpenStream times opening an MP3 stream, also one whose
// info header claims about two billion frames (which took 15 s and more while the decoder
// trusted the count).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "../tests/audio/audio_fixtures.h"
#include "audio/mixer.h"

using namespace audio_fixtures;

namespace {

// Four channels busy on every row: a denser load than the test module.
Bytes MakeBusyMod() {
    Bytes b = MakeTestMod();
    const size_t patternStart = 20 + 31 * 30 + 2 + 128 + 4;
    const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
    for (int row = 0; row < 64; ++row)
        for (int ch = 0; ch < 4; ++ch) {
            Bytes cell;
            int effect = row == 0 && ch == 1 ? 0xF : row == 63 && ch == 3 ? 0xD : 0;
            int param = effect == 0xF ? 6 : 0;
            PutCell(cell, 1, periods[(row + 3 * ch) % 8], effect, param);
            std::copy(cell.begin(), cell.end(), b.begin() + patternStart + (row * 4 + ch) * 4);
        }
    return b;
}

enum Load { SILENCE, MODULE, MODULE_REVERB, MODULE_REVERB_SAMPLES, STREAM_REVERB_SAMPLES };

void MixOneSecond(benchmark::State& state) {
    const Load load = Load(state.range(0));
    AudioInitOffline();
    Bytes mod = MakeBusyMod();
    Bytes mp3;
    int channel = 0;
    if (load == STREAM_REVERB_SAMPLES) {
        mp3 = MakeMp3(3.0, 441.0);
        if (mp3.empty()) {
            state.SkipWithError("lame is not installed");
            AudioFree();
            return;
        }
        channel = AudioStreamCreate(mp3.data(), mp3.size());
    } else if (load != SILENCE) {
        channel = AudioMusicLoad(mod.data(), mod.size());
    }
    if (channel) AudioChannelPlay(channel);
    if (load >= MODULE_REVERB) AudioChannelSetReverb(channel, {0.0f, 0.0f, 1000.0f, 0.001f});
    std::vector<int> samples;
    if (load >= MODULE_REVERB_SAMPLES)
        for (int k = 0; k < 3; ++k) {
            Bytes wav =
                MakeWav(8, 1, 22050, 44100, [k](int f, int) { return 0.3 * std::sin(f * 0.05 * (k + 1)); });
            samples.push_back(AudioSampleLoad(wav.data(), wav.size(), 3));
        }
    std::vector<float> out(2 * 1024);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int s : samples) AudioSamplePlay(s, 50, 0);  // two seconds long: always three playing
        for (int done = 0; done < AUDIO_RATE; done += 1024) AudioRenderOffline(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["percent_of_real_time"] = 100.0 * spent.count() / double(state.iterations());
    AudioFree();
}

enum FrameCount { HONEST, HUGE };

void OpenStream(benchmark::State& state) {
    AudioInitOffline();
    Bytes mp3 = MakeMp3(0.5, 441.0);
    if (state.range(0) == HUGE) mp3 = WithHugeFrameCount(mp3);
    if (mp3.empty()) {
        state.SkipWithError("lame is not installed or wrote no info header");
        AudioFree();
        return;
    }
    for (auto _ : state) {
        int stream = AudioStreamCreate(mp3.data(), mp3.size());
        if (!stream) {
            state.SkipWithError("the stream did not open");
            break;
        }
        AudioChannelFree(stream);
    }
    AudioFree();
}

}  // namespace

BENCHMARK(OpenStream)->ArgName("frame_count")->Arg(HONEST)->Arg(HUGE)->Unit(benchmark::kMillisecond);

BENCHMARK(MixOneSecond)
    ->ArgName("load")
    ->Arg(SILENCE)
    ->Arg(MODULE)
    ->Arg(MODULE_REVERB)
    ->Arg(MODULE_REVERB_SAMPLES)
    ->Arg(STREAM_REVERB_SAMPLES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
