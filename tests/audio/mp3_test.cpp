#include "audio/mp3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio_fixtures.h"

using namespace audio_fixtures;

namespace {

// A sweep has one sharp correlation peak, so its position in the output is unambiguous.
double Sweep(double t) {
    const double from = 200, to = 1500, length = 0.5;
    return 0.5 * std::sin(2 * std::numbers::pi * (from * t + (to - from) * t * t / (2 * length)));
}

double Similarity(const float* a, const float* b, int n) {
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < n; ++i) {
        ab += double(a[2 * i]) * b[2 * i];
        aa += double(a[2 * i]) * a[2 * i];
        bb += double(b[2 * i]) * b[2 * i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The lag in [from, to] at which `out` (from `at` on) looks most like `ref`: coarse, then fine.
int BestLag(const std::vector<float>& out, int at, const float* ref, int n, int from, int to) {
    auto score = [&](int lag) { return Similarity(out.data() + 2 * (at + lag), ref, n); };
    int best = from;
    for (int lag = from; lag <= to; lag += 3)
        if (score(lag) > score(best)) best = lag;
    int center = best;
    for (int lag = center - 3; lag <= center + 3; ++lag)
        if (lag >= from && lag <= to && score(lag) > score(best)) best = lag;
    return best;
}

// A WAV file named .mp3: the library would find false frame syncs in its samples.
TEST(AudioMp3, AWavFileIsNoStreamAndIsSaidToBeAWav) {
    Bytes wav = MakeWav(16, 2, 44100, 44100, [](int f, int) { return std::sin(f * 0.05); });
    EXPECT_EQ(Mp3Open(wav.data(), wav.size(), 44100), nullptr);
    EXPECT_EQ(std::string(Mp3RefusalOfWav(wav.data(), wav.size())),
              "is a WAV file, not an MP3 stream (the music plays tracker modules and MP3 streams; WAV files "
              "serve as sound effects)");
    Bytes wrapped = wav;
    wrapped[20] = 0x55;  // a WAV that wraps MP3 frames is a stream
    EXPECT_STREQ(Mp3RefusalOfWav(wrapped.data(), wrapped.size()), "");
    Bytes mp3 = MakeMp3(0.2, 440);
    if (mp3.empty()) GTEST_SKIP() << "lame is not installed";
    EXPECT_STREQ(Mp3RefusalOfWav(mp3.data(), mp3.size()), "");
}

// Every rate lame writes, decoded gapless at its own rate and resampled by us: the sweep
// starts at the first output frame and every loop is exactly as long as the file.
TEST(AudioMp3, EveryRateStartsOnTimeAndLoopsSeamlessly) {
    for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
        SCOPED_TRACE(rate);
        const int frames = rate / 2;
        Bytes mp3 = EncodeMp3(
            rate, frames, [&](int f, int) { return Sweep(double(f) / rate); }, 64);
        if (mp3.empty()) GTEST_SKIP() << "lame is not installed";
        Mp3StreamPtr stream = Mp3Open(mp3.data(), mp3.size(), AUDIO_RATE);
        ASSERT_TRUE(stream);
        std::vector<float> out(2 * size_t(2 * AUDIO_RATE));
        // In pieces the size the mixer asks for.
        for (int done = 0; done < 2 * AUDIO_RATE; done += 1000)
            Mp3Render(stream.get(), out.data() + 2 * done, std::min(1000, 2 * AUDIO_RATE - done));

        const int window = AUDIO_RATE / 10, from = AUDIO_RATE / 20;
        std::vector<float> ref(2 * size_t(window));
        for (int i = 0; i < window; ++i) ref[2 * i] = float(Sweep(double(from + i) / AUDIO_RATE));
        int delay = BestLag(out, from, ref.data(), window, -from, 8000);
        const double loop = double(frames) * AUDIO_RATE / rate;
        const float* first = out.data() + 2 * (from + delay);
        int period = BestLag(out, from + delay, first, window, int(loop) - 9000, int(loop) + 9000);
        double loopError = period - loop;
        std::printf("%5d Hz: start %+.2f ms, loop %+.2f ms\n", rate, 1000.0 * delay / AUDIO_RATE,
                    1000.0 * loopError / AUDIO_RATE);
        EXPECT_LE(std::abs(delay), 2);
        EXPECT_LE(std::fabs(loopError), 2.0);
        // The sweep is all there, not just in the same place.
        EXPECT_GT(Similarity(first, ref.data(), window), 0.95);
    }
}

// Two files of different rates joined into one: each part plays at its own pitch.
TEST(AudioMp3, JoinedFilesOfTwoRatesKeepTheirPitch) {
    auto tone = [](int rate, double hz) {
        return EncodeMp3(
            rate, rate / 2, [=](int f, int) { return 0.5 * std::sin(2 * std::numbers::pi * hz * f / rate); },
            64);
    };
    Bytes joined = tone(22050, 440.0), second = tone(44100, 880.0);
    if (joined.empty() || second.empty()) GTEST_SKIP() << "lame is not installed";
    joined.insert(joined.end(), second.begin(), second.end());
    Mp3StreamPtr stream = Mp3Open(joined.data(), joined.size(), AUDIO_RATE);
    ASSERT_TRUE(stream);
    std::vector<float> out(2 * size_t(AUDIO_RATE));
    for (int done = 0; done < AUDIO_RATE; done += 1000)
        Mp3Render(stream.get(), out.data() + 2 * done, std::min(1000, AUDIO_RATE - done));
    auto hz = [&](double from, double to) {
        int crossings = 0;
        for (int i = int(from * AUDIO_RATE) + 1; i < int(to * AUDIO_RATE); ++i)
            crossings += (out[2 * i] >= 0) != (out[2 * i - 2] >= 0);
        return crossings / (2 * (to - from));
    };
    EXPECT_NEAR(hz(0.1, 0.4), 440.0, 10.0);
    EXPECT_NEAR(hz(0.6, 0.9), 880.0, 10.0);
}

}  // namespace
