// A playlist test bed: the offline mixer, a temporary issue folder as the current
// directory, the test clock and a recorder for the "Now playing:" message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../audio/audio_fixtures.h"
#include "../support/portable.h"
#include "audio/mixer.h"
#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "sound/music.h"
#include "test_support.h"

// One call of the message function. The lines are copies, so they outlive the caller's text, and
// ticks holds the clock at the moment of the call.
struct ShownMessage {
    int kind;
    std::string line1, line2;
    int ticks;
};

// Shared by the tests in the program, so SetUp empties it before each of them.
inline std::vector<ShownMessage> g_shown;

// A null line is stored as an empty string, since std::string can't be built from null.
inline void RecordMessage(int kind, const char* line1, const char* line2) {
    g_shown.push_back({kind, line1 ? line1 : "", line2 ? line2 : "", GetTicks()});
}

class SoundTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        dir_ = vtest::MakeScratchFolder("vork-sound").string();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        g_shown.clear();
        SetMusicMessageFunction(RecordMessage);
        // If this fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_EQ(AudioInitOffline(), 1);
        g_app.soundRunning = 1;
        g_app.soundWanted = 1;
    }
    void TearDown() override {
        // Music and effects go first, while the mixer that plays them still exists. The current
        // directory is then moved out of the scratch folder before the folder is deleted, because
        // Windows refuses to remove a directory in use.
        StopMusic();
        FreeSoundEffects();
        FreeSound();
        SetMusicMessageFunction(nullptr);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        vtest::HeadlessTest::TearDown();
    }

    // The name is relative to the scratch folder. Folders in it are created first, so
    // "sfx/back.wav" works without preparation.
    static void Write(const std::string& name, const audio_fixtures::Bytes& bytes) {
        std::filesystem::path p(name);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        audio_fixtures::WriteFileBytes(name, bytes);
    }

    // Tracks as the configuration would list them; LoadPlaylist copies them.
    static void SetTracks(const std::vector<std::pair<std::string, std::string>>& tracks, int minutes) {
        int i = 0;
        for (const auto& [file, title] : tracks) {
            snprintf(g_config.musicFile[i], kConfigTextSize, "%s", file.c_str());
            snprintf(g_config.musicTitle[i], kConfigTextSize, "%s", title.c_str());
            ++i;
        }
        // The count limits the list; names left in later slots by an earlier call are not cleared.
        g_config.trackCount = i;
        g_config.musicDuration = minutes;
        LoadPlaylist();
    }

    // Advances the clock frame by frame (20 ms), ticking the music like the pump does.
    static void Run(double seconds) {
        // Rounds to the nearest frame: 2.02 s has to give 101 frames even if the product comes out
        // just below that.
        int frames = int(seconds * 50 + 0.5);
        for (int i = 0; i < frames; ++i) {
            vtest::AdvanceClock(20);
            MusicTick();
        }
    }

    static int MusicVolume() {
        int music = 0;
        AudioGetGlobalVolumes(&music, nullptr, nullptr);
        return music;
    }

    // Measures the second half only, for 1.28 s the part from 0.64 s on, which leaves out the
    // start and what still sounds from before. The mixer moves on by the whole length.
    static double Loudness(double seconds) {
        std::vector<float> out(size_t(2 * seconds * AUDIO_RATE));
        AudioRenderOffline(out.data(), int(out.size() / 2));
        return audio_fixtures::Rms(out, int(out.size() / 4), int(out.size() / 2));
    }

    std::string dir_;
    std::filesystem::path old_;
};
