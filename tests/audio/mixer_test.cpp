#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio_fixtures.h"

using namespace audio_fixtures;

namespace {

class AudioMixerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(AudioInitOffline(), 1); }
    void TearDown() override { AudioFree(); }

    std::vector<float> Render(int frames) {
        std::vector<float> out(2 * size_t(frames), 123.0f);
        AudioRenderOffline(out.data(), frames);
        return out;
    }
    static int Frames(double seconds) { return int(seconds * AUDIO_RATE); }
};

TEST_F(AudioMixerTest, ModuleSoundsAndLoops) {
    Bytes mod = MakeTestMod();
    int music = AudioMusicLoad(mod.data(), mod.size());
    ASSERT_NE(music, 0);
    mod.assign(mod.size(), 0);  // the layer keeps its own copy
    ASSERT_EQ(AudioChannelPlay(music), 1);
    std::vector<float> out = Render(Frames(5 * kModPeriodSeconds));
    // Each period: sound in the first half, silence in the second. Seen five times over,
    // the song has started over four times.
    for (int k = 0; k < 5; ++k) {
        double start = k * kModPeriodSeconds;
        SCOPED_TRACE(k);
        EXPECT_GT(Rms(out, Frames(start + 0.05), Frames(start + 0.25)), 0.05);
        EXPECT_LT(Rms(out, Frames(start + 0.40), Frames(start + 0.60)), 0.001);
    }
}

TEST_F(AudioMixerTest, StreamLoopsWithoutGapLongerThanAFrame) {
    Bytes mp3 = MakeMp3(1.0, 441.0);
    if (mp3.empty()) GTEST_SKIP() << "lame is not installed";
    int stream = AudioStreamCreate(mp3.data(), mp3.size());
    ASSERT_NE(stream, 0);
    ASSERT_EQ(AudioChannelPlay(stream), 1);
    std::vector<float> out = Render(Frames(3.5));
    int longestQuiet = 0, run = 0;
    // Skip the encoder's lead-in; from then on a 0.5 sine is never near 0 for long.
    for (int i = Frames(0.1); i < Frames(3.5); ++i) {
        run = std::fabs(out[2 * i]) < 0.02f ? run + 1 : 0;
        longestQuiet = std::max(longestQuiet, run);
    }
    EXPECT_LT(longestQuiet, 1152);
    for (double at : {0.5, 1.5, 2.5, 3.2}) EXPECT_GT(Rms(out, Frames(at), Frames(at + 0.2)), 0.3) << at;
}

TEST_F(AudioMixerTest, FourthPlaybackReplacesTheOldest) {
    // One second of a constant 0.25: each playback at volume 50 adds 0.125.
    Bytes wav = MakeWav(8, 1, AUDIO_RATE, AUDIO_RATE, [](int, int) { return 32.0 / 127; });
    int sample = AudioSampleLoad(wav.data(), wav.size(), 3);
    ASSERT_NE(sample, 0);
    // Started at 0, 1000, 2000 and 3000 frames.
    std::vector<float> out;
    for (int k = 0; k < 4; ++k) {
        AudioSamplePlay(sample, 50, 0);
        std::vector<float> part = Render(1000);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_NEAR(out[2 * 500], 0.125f, 0.003f);
    EXPECT_NEAR(out[2 * 500 + 1], 0.125f, 0.003f);  // centred
    EXPECT_NEAR(out[2 * 2500], 0.375f, 0.005f);
    EXPECT_NEAR(out[2 * 3500], 0.375f, 0.005f);  // still three
    std::vector<float> rest = Render(AUDIO_RATE);
    out.insert(out.end(), rest.begin(), rest.end());
    int at = AUDIO_RATE;  // the first playback would have ended here
    // If the fourth had been refused or had replaced the newest, only two would sound here.
    EXPECT_NEAR(out[2 * (at + 500)], 0.375f, 0.005f);
    EXPECT_NEAR(out[2 * (at + 1500)], 0.25f, 0.005f);
    EXPECT_NEAR(out[2 * (at + 2500)], 0.125f, 0.005f);
    EXPECT_EQ(out[2 * (at + 3500)], 0.0f);
}

TEST_F(AudioMixerTest, GlobalVolumesZeroAndHundredPerKind) {
    Bytes mod = MakeTestMod();
    Bytes wav = MakeWav(16, 2, AUDIO_RATE, AUDIO_RATE, [](int, int ch) { return ch ? -0.4 : 0.4; });
    Bytes mp3 = MakeMp3(0.5, 441.0);
    if (mp3.empty()) GTEST_SKIP() << "lame is not installed";

    struct Case {
        const char* name;
        int music, sample, stream;
    };
    auto level = [&](const char* kind, int music, int sample, int stream) {
        AudioFree();
        AudioInitOffline();
        AudioSetGlobalVolumes(music, sample, stream);
        std::string k = kind;
        if (k == "module") AudioChannelPlay(AudioMusicLoad(mod.data(), mod.size()));
        if (k == "stream") AudioChannelPlay(AudioStreamCreate(mp3.data(), mp3.size()));
        if (k == "sample") AudioSamplePlay(AudioSampleLoad(wav.data(), wav.size(), 3), 100, 0);
        std::vector<float> out = Render(Frames(0.2));
        return Rms(out, Frames(0.05), Frames(0.2));
    };
    for (const char* kind : {"module", "stream", "sample"}) {
        SCOPED_TRACE(kind);
        double full = level(kind, 100, 100, 100);
        EXPECT_GT(full, 0.05);
        std::string k = kind;
        // Zero for this kind silences it; zero for the other two leaves it at full level.
        int own0[3] = {k == "module" ? 0 : 100, k == "sample" ? 0 : 100, k == "stream" ? 0 : 100};
        int others0[3] = {k == "module" ? 100 : 0, k == "sample" ? 100 : 0, k == "stream" ? 100 : 0};
        EXPECT_EQ(level(kind, own0[0], own0[1], own0[2]), 0.0);
        EXPECT_NEAR(level(kind, others0[0], others0[1], others0[2]), full, 1e-6);
        int own50[3] = {k == "module" ? 50 : 100, k == "sample" ? 50 : 100, k == "stream" ? 50 : 100};
        EXPECT_NEAR(level(kind, own50[0], own50[1], own50[2]), full / 2, full * 0.01);
    }
}

TEST_F(AudioMixerTest, VolumesKeepUnchangedWithMinusOne) {
    AudioSetGlobalVolumes(30, 40, 50);
    AudioSetGlobalVolumes(-1, 70, -1);
    int m = 0, s = 0, st = 0;
    AudioGetGlobalVolumes(&m, &s, &st);
    EXPECT_EQ(m, 30);
    EXPECT_EQ(s, 70);
    EXPECT_EQ(st, 50);
}

TEST_F(AudioMixerTest, StopFreeAndStaleHandles) {
    Bytes mod = MakeTestMod();
    int music = AudioMusicLoad(mod.data(), mod.size());
    ASSERT_EQ(AudioChannelPlay(music), 1);
    EXPECT_GT(Rms(Render(Frames(0.2)), Frames(0.05), Frames(0.2)), 0.05);
    AudioChannelStop(music);
    EXPECT_EQ(Rms(Render(Frames(0.2)), 0, Frames(0.2)), 0.0);
    AudioChannelFree(music);
    EXPECT_EQ(AudioChannelPlay(music), 0);
    int again = AudioMusicLoad(mod.data(), mod.size());
    EXPECT_NE(again, music);  // the slot is reused under a new handle
    EXPECT_EQ(AudioChannelPlay(music), 0);

    Bytes wav = MakeWav(8, 1, 22050, 22050, [](int, int) { return 0.5; });
    int sample = AudioSampleLoad(wav.data(), wav.size(), 3);
    AudioSamplePlay(sample, 50, 0);
    Render(100);
    AudioSampleFree(sample);  // while playing
    EXPECT_EQ(Rms(Render(1000), 0, 1000), 0.0);
    AudioSamplePlay(sample, 50, 0);  // a freed handle does nothing
    EXPECT_EQ(Rms(Render(1000), 0, 1000), 0.0);
}

TEST_F(AudioMixerTest, RefusesDataThatIsNotItsKind) {
    Bytes junk(4000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 7 + 3);
    Bytes mod = MakeTestMod();
    Bytes wav = MakeWav(8, 1, 8000, 100, [](int, int) { return 0.0; });
    EXPECT_EQ(AudioMusicLoad(junk.data(), junk.size()), 0);
    EXPECT_EQ(AudioMusicLoad(nullptr, 0), 0);
    EXPECT_EQ(AudioStreamCreate(junk.data(), junk.size()), 0);
    EXPECT_EQ(AudioStreamCreate(mod.data(), mod.size()), 0);
    EXPECT_EQ(AudioStreamCreate(wav.data(), wav.size()), 0);
    EXPECT_EQ(AudioSampleLoad(junk.data(), junk.size(), 3), 0);
    EXPECT_EQ(AudioSampleLoad(mod.data(), mod.size(), 3), 0);
}

// A lame info header that claims about two billion frames: a stream at our rate and one
// at another rate (resampled by us, decoded gapless) both open at once and play.
TEST_F(AudioMixerTest, InfoHeaderWithAHugeFrameCountOpensAndPlays) {
    for (int rate : {44100, 22050}) {
        SCOPED_TRACE(rate);
        Bytes mp3 = MakeMp3(0.5, 441.0, rate);
        if (mp3.empty()) GTEST_SKIP() << "lame is not installed";
        mp3 = WithHugeFrameCount(mp3);
        ASSERT_FALSE(mp3.empty()) << "lame wrote no info header with a frame count";
        // How long it takes is bench_audio's OpenStream; when the library trusted the count
        // it took 15 s and more.
        int stream = AudioStreamCreate(mp3.data(), mp3.size());
        ASSERT_NE(stream, 0);
        ASSERT_EQ(AudioChannelPlay(stream), 1);
        EXPECT_GT(Rms(Render(Frames(0.3)), Frames(0.1), Frames(0.3)), 0.3);
        AudioChannelFree(stream);
    }
}

TEST(AudioLayer, WithoutInitNothingPlaysAndDeviceOpensOnDummyDriver) {
    Bytes mod = MakeTestMod();
    EXPECT_EQ(AudioMusicLoad(mod.data(), mod.size()), 0);
    EXPECT_EQ(AudioLayerUsable(), 1);
    // The tests run with SDL's dummy driver, which takes the device like a sound card would.
    ASSERT_EQ(AudioInit(), 1);
    int music = AudioMusicLoad(mod.data(), mod.size());
    EXPECT_EQ(AudioChannelPlay(music), 1);
    std::vector<float> out(200, 1.0f);
    AudioRenderOffline(out.data(), 100);  // not for a device mixer
    EXPECT_EQ(out[0], 1.0f);
    AudioFree();
    EXPECT_EQ(AudioRunning(), 0);
}

}  // namespace
