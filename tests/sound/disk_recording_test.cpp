// A real run of the device path: SDL's disk driver records what the mixer sends, and sox
// measures the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "../audio/audio_fixtures.h"
#include "../support/portable.h"
#include "audio/mixer.h"
#include "core/app_state.h"
#include "sound/music.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
// No sox beside the Windows build: the RMS amplitude of the same stretch of the 32-bit
// float stereo recording, taken here over both channels as sox's stat does.
double SoxRms(const std::string& raw, double from, double length) {
    FILE* f = std::fopen(raw.c_str(), "rb");
    if (!f) return -1;
    const long first = static_cast<long>(from * 44100) * 2, count = static_cast<long>(length * 44100) * 2;
    std::fseek(f, first * 4, SEEK_SET);
    double sum = 0;
    long n = 0;
    float sample;
    while (n < count && std::fread(&sample, 4, 1, f) == 1) {
        sum += double(sample) * sample;
        n++;
    }
    std::fclose(f);
    return n ? std::sqrt(sum / n) : -1;
}
#else
// RMS amplitude of a stretch of the recording as sox reports it; -1 when sox fails.
double SoxRms(const std::string& raw, double from, double length) {
    char command[512];
    std::snprintf(command, sizeof command,
                  "sox -t raw -e floating-point -b 32 -r 44100 -c 2 '%s' -n trim %.3f %.3f stat 2>&1",
                  raw.c_str(), from, length);
    FILE* pipe = popen(command, "r");
    if (!pipe) return -1;
    double rms = -1;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "RMS amplitude: %lf", &rms);
    pclose(pipe);
    return rms;
}
#endif

// Ticks the music as the message pump does, which also decodes it ahead where the audio
// engine has no decoder thread.
void SleepUntil(Clock::time_point t) {
    while (Clock::now() < t) {
        MusicTick();
        std::this_thread::sleep_until(std::min(t, Clock::now() + std::chrono::milliseconds(10)));
    }
}

TEST(DiskRecording, MusicIsHeardAndFadesToSilenceInTheOutroTime) {
#ifndef _WIN32
    if (std::system("sox --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
#endif
    std::string dir = vtest::MakeScratchFolder("vork-disk").string(), raw = dir + "/out.raw",
                old = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    audio_fixtures::WriteFileBytes("song.mod", audio_fixtures::MakeTestMod());
    std::snprintf(g_config.musicFile[0], kConfigTextSize, "song.mod");
    std::snprintf(g_config.musicTitle[0], kConfigTextSize, "Song");
    g_config.trackCount = 1;

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    g_app.soundRunning = 1;
    g_music = MusicState{};
    ASSERT_EQ(InitSound(), 1);
    Clock::time_point t0 = Clock::now();
    ASSERT_EQ(PlayNextTrack(0), 1);

    // Two seconds of music, then the outro's closing fade: level l = 2 per tick of 20 ms,
    // music at 1 - l / 255, over for l > 255 (128 ticks, 2.56 s); then one quiet second.
    const double fadeStart = 2.0, fadeLength = 2.56;
    SleepUntil(t0 + std::chrono::milliseconds(2000));
    for (int tick = 0; 2 * tick <= 255; ++tick) {
        SetMusicFade(1.0f - 2 * tick / 255.0f);
        SleepUntil(t0 + std::chrono::milliseconds(2000 + 20 * tick));
    }
    SetMusicFade(0.0f);
    SleepUntil(t0 + std::chrono::milliseconds(5560 + 1000));
    StopMusic();
    FreeSound();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::current_path(old);

    double seconds = std::filesystem::file_size(raw) / (44100.0 * 8);
    EXPECT_GT(seconds, 6.0);
    // The disk driver writes at the pace of real time, a buffer or two ahead at most.
    double music = SoxRms(raw, 0.3, 1.28);
    double earlyFade = SoxRms(raw, fadeStart + 0.1, 0.64);
    double lateFade = SoxRms(raw, fadeStart + fadeLength - 0.74, 0.64);
    double after = SoxRms(raw, fadeStart + fadeLength + 0.3, 0.5);
    std::printf("recorded %.2f s; RMS music %.4f, early fade %.4f, late fade %.4f, after %.6f\n", seconds,
                music, earlyFade, lateFade, after);
    EXPECT_GT(music, 0.05);
    EXPECT_GT(earlyFade, music * 0.6);
    EXPECT_LT(lateFade, music * 0.35);
    EXPECT_LT(after, 1e-4);
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
