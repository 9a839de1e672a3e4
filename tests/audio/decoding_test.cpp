// Music decoded ahead by the decoder thread or by the main loop's pump reaches the device
// exactly as the offline mixer renders it: SDL's disk driver records the device's output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/portable.h"
#include "audio/mixer.h"
#include "audio_fixtures.h"
#include "test_support.h"

using namespace audio_fixtures;

namespace {

enum Kind { MODULE_WITH_REVERB, STREAM };

int Start(Kind kind, const Bytes& bytes) {
    int channel = kind == STREAM ? AudioStreamCreate(bytes.data(), bytes.size())
                                 : AudioMusicLoad(bytes.data(), bytes.size());
    if (kind == MODULE_WITH_REVERB) AudioChannelSetReverb(channel, {0.0f, -3.0f, 800.0f, 0.001f});
    AudioChannelPlay(channel);
    return channel;
}

std::vector<float> RenderOffline(Kind kind, const Bytes& bytes, int frames) {
    EXPECT_EQ(AudioInitOffline(), 1);
    Start(kind, bytes);
    std::vector<float> out(2 * size_t(frames));
    for (int done = 0; done < frames; done += 1024)
        AudioRenderOffline(out.data() + 2 * done, std::min(1024, frames - done));
    AudioFree();
    return out;
}

// What the device played, from the first sound on. The disk driver is paced at under half of
// real time so that a busy machine cannot make the pump or the thread fall behind; the
// recording runs until it holds `frames` frames past the first sound, or gives up.
std::vector<float> Record(AudioDecoding decoding, Kind kind, const Bytes& bytes, int frames) {
    const std::string dir = vtest::MakeScratchFolder("vork-decoding").string();
    std::string raw = dir + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "100", 1);  // ms per 2048-frame buffer of 46 ms
    EXPECT_EQ(AudioInit(decoding), 1);
    Start(kind, bytes);
    // Generous: the lead-in of silence and the stdio buffer of the recording.
    const uintmax_t wanted = (uintmax_t(frames) + AUDIO_RATE / 2) * 2 * sizeof(float);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (std::chrono::steady_clock::now() < giveUp && std::filesystem::file_size(raw, error) < wanted) {
        AudioPump();  // as the message pump's tick does
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    AudioFree();
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Bytes file = ReadFileBytes(raw);
    std::filesystem::remove_all(dir);
    std::vector<float> out(file.size() / sizeof(float));
    std::memcpy(out.data(), file.data(), out.size() * sizeof(float));
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) ++first;
    out.erase(out.begin(), out.begin() + long(first & ~size_t(1)));
    return out;
}

TEST(AudioDecoding, ThreadAndPumpPlayWhatTheOfflineMixerRenders) {
    Bytes mp3 = MakeMp3(0.4, 441.0);
    if (mp3.empty()) GTEST_SKIP() << "lame is not installed";
    struct Case {
        Kind kind;
        Bytes bytes;
    } cases[] = {{MODULE_WITH_REVERB, MakeTestMod()}, {STREAM, mp3}};
    const int frames = int(0.9 * AUDIO_RATE);  // past the end of the ring and a loop of each
    for (const Case& c : cases) {
        std::vector<float> offline = RenderOffline(c.kind, c.bytes, frames);
        size_t lead = 0;
        while (lead < offline.size() && offline[lead] == 0.0f) ++lead;
        offline.erase(offline.begin(), offline.begin() + long(lead & ~size_t(1)));
        offline.resize(2 * size_t(frames) - 2 * AUDIO_RATE / 10);
        for (AudioDecoding decoding : {AUDIO_DECODE_THREAD, AUDIO_DECODE_PUMP}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", decoding " << decoding);
            std::vector<float> played = Record(decoding, c.kind, c.bytes, int(offline.size() / 2));
            ASSERT_GE(played.size(), offline.size());
            played.resize(offline.size());
            size_t differ = 0;
            while (differ < offline.size() && played[differ] == offline[differ]) ++differ;
            EXPECT_EQ(differ, offline.size()) << "first difference at frame " << differ / 2;
        }
    }
}

}  // namespace
