/*
 * Runs the playlist on a simulated clock and the offline mixer. Tests list tracks through
 * SetTracks, start them with PlayNextTrack and let Run advance time in 20 ms ticks; they then look
 * at g_music, the global volumes, the recorded messages and the loudness of rendered audio. Clock
 * and audio are independent: Run renders nothing, and Loudness doesn't move the clock. With a
 * duration of one minute a track plays for 3000 ticks, fades for 200 and gives way on the next
 * tick, hence the many runs of 64.02 s.
 */
#include "sound/music.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/portable.h"
#include "sound_fixture.h"

using audio_fixtures::Bytes;
using audio_fixtures::MakeTestMod;

namespace {

class MusicTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The three files hold the same module, so tests tell tracks apart by title and index, not
        // by sound.
        Write("one.mod", MakeTestMod());
        Write("two.mod", MakeTestMod());
        Write("three.mod", MakeTestMod());
    }
    void ThreeTracks() {
        SetTracks({{"one.mod", "First"}, {"two.mod", "Second"}, {"three.mod", "Third"}}, 1);
    }
};

TEST_F(MusicTest, ThreeTracksPlayAMinuteFadeAndWrap) {
    ThreeTracks();
    ASSERT_EQ(PlayNextTrack(0), 1);
    EXPECT_TRUE(g_shown.empty());  // the first track starts without a message
    EXPECT_EQ(g_music.currentTrack, 0);
    EXPECT_GT(Loudness(1.28), 0.05);

    const char* titles[] = {"Second", "Third", "First"};
    // One round is 3000 + 100 + 101 = 3201 ticks: the full minute, half the fade, then the other
    // half and the tick that switches.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Read anew in each round, because the switch gives the next track its own start.
        int start = g_music.trackStart;
        Run(60.0);
        EXPECT_EQ(MusicVolume(), 100);
        Run(2.0);  // half the 4 s fade
        EXPECT_NEAR(MusicVolume(), 50, 1);
        EXPECT_EQ(g_music.trackStart, start);
        Run(2.02);  // 200 ticks of fade are over after one more tick
        ASSERT_EQ(g_shown.size(), size_t(k + 1));
        EXPECT_EQ(g_shown[k].kind, 1);
        EXPECT_EQ(g_shown[k].line1, "Now playing:");
        EXPECT_EQ(g_shown[k].line2, titles[k]);
        EXPECT_EQ(g_music.currentTrack, (k + 1) % 3);
        // The message is stamped at the switch itself, so this pins the exact tick at which the
        // next track begins.
        EXPECT_EQ(g_shown[k].ticks - start, 3000 + 200 + 1);
        EXPECT_EQ(MusicVolume(), 100);
        EXPECT_GT(Loudness(1.28), 0.05);
    }
}

TEST_F(MusicTest, DigitKeyFadesForOneSecondThenPlaysThatTrack) {
    ThreeTracks();
    ASSERT_EQ(PlayNextTrack(0), 1);
    Run(10.0);
    // Indexes count from 0, so key 3 is track 2. The fade starts at once and takes 50 ticks in
    // place of 200: 25 ticks bring the volume to about half, and 26 more finish the fade and
    // switch.
    SelectTrack(2);  // key 3
    EXPECT_EQ(g_music.fadeTicks, 50);
    Run(0.5);
    EXPECT_NEAR(MusicVolume(), 50, 2);
    Run(0.52);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].line2, "Third");
    EXPECT_EQ(g_music.currentTrack, 2);
    // The short fade belongs to the key press only; the new track is back to the normal length.
    EXPECT_EQ(g_music.fadeTicks, 200);
    // The slot after track 3 is empty: the list wraps to track 1.
    Run(64.02);
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[1].line2, "First");
    EXPECT_EQ(g_music.currentTrack, 0);
}

TEST_F(MusicTest, DigitsBeyondTheListDoNothingAndAFadeKeepsItsCourse) {
    ThreeTracks();
    ASSERT_EQ(PlayNextTrack(0), 1);
    Run(5.0);
    MusicState before = g_music;
    // With three tracks the valid indexes are 0 to 2, so 3 is the first one past the end and -1
    // lies below the range. None of them may touch the timing.
    for (int track : {8, 3, -1}) {  // key 9, key 4 of three tracks
        SelectTrack(track);
        EXPECT_EQ(g_music.nextTrack, before.nextTrack);
        EXPECT_EQ(g_music.trackStart, before.trackStart);
        EXPECT_EQ(g_music.fadeTicks, before.fadeTicks);
    }
    Run(57.0);  // one second into the fade
    // While a fade is running, a key changes only which track comes next. Start and length stay as
    // they were, so the fade neither restarts nor jumps to the one-second form.
    SelectTrack(0);
    EXPECT_EQ(g_music.nextTrack, 0);
    EXPECT_EQ(g_music.trackStart, before.trackStart);
    EXPECT_EQ(g_music.fadeTicks, 200);
    Run(3.02);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].line2, "First");
}

TEST_F(MusicTest, VolumeKeyCyclesDownByTwentyAndWraps) {
    ThreeTracks();
    ASSERT_EQ(PlayNextTrack(0), 1);
    // Six presses go through the whole cycle from 100 back to 100, and music, samples and streams
    // have to follow together.
    for (int expected : {80, 60, 40, 20, 0, 100}) {
        CycleVolume();
        EXPECT_EQ(g_music.masterVolume, expected);
        int music = -1, sample = -1, stream = -1;
        AudioGetGlobalVolumes(&music, &sample, &stream);
        EXPECT_EQ(music, expected);
        EXPECT_EQ(sample, expected);
        EXPECT_EQ(stream, expected);
    }
    CycleVolume();  // 80: fades now scale from there
    // A fade is a fraction of the master volume: 0.5 of 80 is 40. Only the music is scaled, so the
    // samples stay at 80.
    SetMusicFade(0.5f);
    EXPECT_EQ(MusicVolume(), 40);
    int sample = 0;
    AudioGetGlobalVolumes(nullptr, &sample, nullptr);
    EXPECT_EQ(sample, 80);
}

TEST_F(MusicTest, FolderPartFallsBackToTheRestOfTheName) {
    Write("b/c.mod", MakeTestMod());
    // The file exists but holds no module, which sends it down the "refused" path rather than the
    // "not found" one.
    Bytes junk(3000, 0x11);
    Write("music/bad.mod", junk);
    Write("bad.mod", MakeTestMod());
    struct Case {
        const char* name;
        int type;
    };
    // "music\one.mod": missing in its folder, the bare name exists. "a\b\c.mod": the retry
    // drops only the first folder. "music\bad.mod": found but refused, the bare one plays.
    Case cases[] = {{"music\\one.mod", CHANNEL_MODULE},
                    {"a\\b\\c.mod", CHANNEL_MODULE},
                    {"music/bad.mod", CHANNEL_MODULE},
                    {"music\\none.mod", CHANNEL_FAILED}};
    for (const Case& c : cases) {
        MusicChannel channel = StartMusicFile(c.name, ReverbSetting{});
        EXPECT_EQ(channel.type, c.type) << c.name;
        // The channel was started directly and is not held in g_music, so StopMusic in the
        // teardown would not free it.
        if (channel.music) AudioChannelFree(channel.music);
    }
}

TEST_F(MusicTest, AFailingLaterTrackStaysSilentUntilHiddenModeIsLeft) {
    SetTracks({{"one.mod", "First"}, {"missing.mod", "Gone"}, {"three.mod", "Third"}}, 1);
    ASSERT_EQ(PlayNextTrack(0), 1);
    // Reaches the switch to missing.mod. A start of 0 means that nothing is timed, so the playlist
    // doesn't move on to the third track by itself, however long it runs.
    Run(64.02);
    EXPECT_EQ(g_music.trackStart, 0);
    EXPECT_EQ(g_music.playing, 1);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(Loudness(1.28), 0.0);
    Run(300.0);
    // Without a running track there is no start to fade from, so the choice just waits in
    // nextTrack until PlayNextTrack is called below.
    SelectTrack(2);  // only remembers the track: nothing is timed
    Run(10.0);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(Loudness(1.28), 0.0);

    PlayHiddenTune("one.mod");  // hidden mode on
    EXPECT_NE(g_music.trackStart, 0);
    EXPECT_GT(Loudness(1.28), 0.05);
    EXPECT_TRUE(g_shown.empty());
    // Picks up the track remembered by SelectTrack(2); the hidden tune in between has not replaced
    // it.
    EXPECT_EQ(PlayNextTrack(1), 1);  // hidden mode off
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].line2, "Third");
}

TEST_F(MusicTest, HiddenTuneIsTimedLikeATrackAndRestoresAFadedVolume) {
    ThreeTracks();
    ASSERT_EQ(PlayNextTrack(0), 1);
    // 62 s is two seconds into the four-second fade, so the volume is near 50 when the tune
    // starts.
    Run(62.0);
    ASSERT_LT(MusicVolume(), 60);
    PlayHiddenTune("two.mod");
    EXPECT_EQ(MusicVolume(), 100);
    // The tune leaves the place in the playlist alone: after its own minute and fade, the list
    // goes on with the track that was due anyway.
    EXPECT_EQ(g_music.currentTrack, 0);
    EXPECT_EQ(g_music.nextTrack, 1);
    Run(64.02);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].line2, "Second");
}

TEST_F(MusicTest, ASingleTrackPlaysOnForever) {
    SetTracks({{"one.mod", "Only"}}, 1);
    ASSERT_EQ(PlayNextTrack(0), 1);
    // Ten times the configured minute: with nothing to change to, the track must neither fade nor
    // restart with a message.
    Run(600.0);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(MusicVolume(), 100);
    EXPECT_GT(Loudness(1.28), 0.05);
}

TEST_F(MusicTest, ANegativeDurationActsAsZero) {
    SetTracks({{"one.mod", "First"}, {"two.mod", "Second"}}, -1);
    ASSERT_EQ(PlayNextTrack(0), 1);
    // A duration of 0 starts the fade at once: 100 of 200 ticks leave half the volume, and 101
    // more make the 201st tick, where the single switch happens.
    Run(2.0);
    EXPECT_TRUE(g_shown.empty());  // fading, not switching on every frame
    EXPECT_NEAR(MusicVolume(), 50, 1);
    Run(2.02);
    EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(MusicTest, NoMusicConfiguredFailsTheStart) {
    SetTracks({}, 5);
    EXPECT_EQ(PlayNextTrack(0), 0);
    // The playing flag is set even though the start failed; the start of 0 is what tells that no
    // track is running.
    EXPECT_EQ(g_music.playing, 1);
    EXPECT_EQ(g_music.trackStart, 0);
    EXPECT_EQ(MusicFailureText(), "Couldn't load module: vork.cfg names no music");
}

TEST_F(MusicTest, AFirstTrackThatFailsIsNamedWithTheReason) {
    Write("notes.txt", {'h', 'i'});
    Write("song.mp3", {'n', 'o', 't', ' ', 'm', 'p', '3'});
    // A sound file under an MP3 name has a message of its own, so the content is examined and not
    // only the extension.
    Write("sound.mp3",
          audio_fixtures::MakeWav(16, 2, 44100, 44100, [](int f, int) { return (f % 100) / 100.0; }));
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"gone.mod", "Couldn't load module 'gone.mod': file not found"},
        {"music\\gone.mp3", "Couldn't load module 'music\\gone.mp3': file not found"},
        {"notes.txt",
         "Couldn't load module 'notes.txt': not a tracker module or MP3 stream that can be played"},
        {"music\\song.mp3",
         "Couldn't load module 'music\\song.mp3': not a tracker module or MP3 stream that can be played"},
        {"sound.mp3",
         "Couldn't load module 'sound.mp3': is a WAV file, not an MP3 stream (the music plays tracker "
         "modules "
         "and MP3 streams; WAV files serve as sound effects)"},
    };
    for (const Case& c : cases) {
        // A fresh state keeps one case's failure and track position out of the next.
        g_music = MusicState{};
        // The second track would play, yet a failing first one must fail the start instead of
        // being skipped.
        SetTracks({{c.file, "Title"}, {"one.mod", "Second"}}, 5);
        EXPECT_EQ(PlayNextTrack(0), 0) << c.file;
        EXPECT_EQ(MusicFailureText(), c.text);
    }
}

TEST_F(MusicTest, ReverbOfATrackFillsTheQuietHalf) {
    SetTracks({{"one.mod", "Dry"}, {"two.mod", "Wet"}}, 1);
    // Set after SetTracks, because that reloads the playlist from the configuration.
    g_playlist.trackReverb[1] = ReverbSetting{1, 1500.0f, 0.0f};
    // Renders 1.28 s and measures from 1.04 to 1.24 s, late in the second half. The dry module is
    // silent there, so what is left in the wet one is the reverb's tail.
    auto quietHalf = [] {
        std::vector<float> out(size_t(2 * 1.28 * AUDIO_RATE));
        AudioRenderOffline(out.data(), int(out.size() / 2));
        int f = int(0.64 * AUDIO_RATE);
        return audio_fixtures::Rms(out, f + int(0.40 * AUDIO_RATE), f + int(0.60 * AUDIO_RATE));
    };
    ASSERT_EQ(PlayNextTrack(0), 1);
    EXPECT_LT(quietHalf(), 0.001);
    ASSERT_EQ(PlayNextTrack(1), 1);
    EXPECT_GT(quietHalf(), 0.005);
}

TEST_F(MusicTest, StreamsByNameAndManyRestartsKeepWorking) {
    Bytes mp3 = audio_fixtures::MakeMp3(0.5, 441.0);
    if (mp3.empty()) GTEST_SKIP() << "lame is not installed";
    Write("song.MP3", mp3);
    Write("mp3", MakeTestMod());  // too short for the rule: a module
    SetTracks({{"song.MP3", "Stream"}, {"mp3", "Module"}}, 1);
    // The list has two entries, so even rounds play the stream and odd ones the module: 20 starts
    // of each, without a StopMusic in between.
    for (int k = 0; k < 40; ++k) {
        ASSERT_EQ(PlayNextTrack(1), 1) << k;
        EXPECT_EQ(g_music.channel.type, k % 2 == 0 ? CHANNEL_STREAM : CHANNEL_MODULE);
    }
    EXPECT_GT(Loudness(1.28), 0.05);
    StopMusic();
    EXPECT_EQ(g_music.playing, 0);
    EXPECT_EQ(Loudness(0.64), 0.0);
}

TEST_F(MusicTest, WithoutSoundNothingStartsAndKeysAreHarmless) {
    ThreeTracks();
    g_app.soundRunning = 0;
    EXPECT_EQ(PlayNextTrack(0), 0);
    SelectTrack(1);
    // With sound off the choice is not even remembered, while the volume key still changes the
    // master volume.
    EXPECT_EQ(g_music.nextTrack, 0);
    CycleVolume();
    EXPECT_EQ(g_music.masterVolume, 80);
    Run(100.0);
    EXPECT_EQ(Loudness(0.64), 0.0);
}

// Uses no fixture, since InitSound has to open the device itself and not the offline mixer.
TEST(InitSound, NoDeviceMeansSilentFailure) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitSound(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A failed start must not stand in the way of a later one with a working driver.
    EXPECT_EQ(InitSound(), 1);
    FreeSound();
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
