// The device callback must not allocate: every operator new is checked for the thread it
// runs on while a module with reverb, a stream and samples play through a real device.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>

#include "../support/portable.h"
#include "audio/mixer.h"
#include "audio_fixtures.h"
#include "test_support.h"

namespace {
std::atomic<bool> g_watching{false};
std::atomic<long> g_callbackAllocations{0};

[[maybe_unused]] void NoteAllocation() {
    if (!g_watching.load(std::memory_order_relaxed)) return;
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (std::strncmp(name, "SDLAudio", 8) == 0) ++g_callbackAllocations;
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define VORK_OWN_ALLOCATOR 0  // AddressSanitizer brings its own, which must stay whole
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORK_OWN_ALLOCATOR 0
#endif
#endif
#ifndef VORK_OWN_ALLOCATOR
#define VORK_OWN_ALLOCATOR 1
#endif

#if VORK_OWN_ALLOCATOR
// These replace the global ones for the whole test program; they only count.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    NoteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace {

using namespace audio_fixtures;

TEST(AudioCallback, MixesWithoutAllocating) {
    if (!VORK_OWN_ALLOCATOR) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
    const std::string dir = vtest::MakeScratchFolder("vork-callback").string();
    std::string raw = dir + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    ASSERT_EQ(AudioInit(), 1);

    Bytes mod = MakeTestMod();
    int music = AudioMusicLoad(mod.data(), mod.size());
    AudioChannelSetReverb(music, {0.0f, 0.0f, 1000.0f, 0.001f});
    AudioChannelPlay(music);
    Bytes mp3 = MakeMp3(0.3, 441.0);
    int stream = mp3.empty() ? 0 : AudioStreamCreate(mp3.data(), mp3.size());
    AudioChannelPlay(stream);
    Bytes wav = MakeWav(8, 1, 22050, 4000, [](int f, int) { return 0.3 * std::sin(f * 0.1); });
    int sample = AudioSampleLoad(wav.data(), wav.size(), 3);

    g_watching = true;
    // Past several loops of the module (0.64 s) and of the stream.
    for (int k = 0; k < 15; ++k) {
        AudioSamplePlay(sample, 50, 0);
        AudioSetGlobalVolumes(100 - k, -1, 100 - k);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    g_watching = false;
    AudioFree();
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    EXPECT_EQ(g_callbackAllocations.load(), 0);
    EXPECT_GT(std::filesystem::file_size(raw), size_t(44100 * 8));  // the callback did run
    std::filesystem::remove_all(dir);
}

}  // namespace
