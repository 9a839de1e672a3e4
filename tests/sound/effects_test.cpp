/*
 * Plays the page, article and back effects through the offline mixer and reads the result out of
 * the rendered samples. The fixture writes three short wav files, names them in the configuration
 * and leaves loading to the tests, which then call PlaySfx and compare one sample with the
 * expected level. Other tests cover the flags that silence an effect, the error text for a file
 * that can't be used, and the state after freeing.
 */
#include "sound/effects.h"

#include <gtest/gtest.h>

#include "sound_fixture.h"

using audio_fixtures::MakeWav;

namespace {

class EffectsTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        // Each effect a different constant, so the mix tells which one played.
        Write("page.wav", MakeWav(8, 1, 22050, 2205, [](int, int) { return 0.25; }));
        Write("article.wav", MakeWav(8, 1, 22050, 2205, [](int, int) { return 0.5; }));
        Write("sfx/back.wav", MakeWav(16, 2, 44100, 4410, [](int, int) { return -0.5; }));
        snprintf(g_config.soundPage, kConfigTextSize, "page.wav");
        snprintf(g_config.soundArticle, kConfigTextSize, "article.wav");
        // The file was written as sfx/back.wav, so the load succeeds only if the backslash is
        // taken as a folder separator.
        snprintf(g_config.soundBack, kConfigTextSize, "sfx\\back.wav");
    }
    // Returns the left sample of frame 256, the middle of a 512-frame block. The call also moves
    // the mixer on by those 512 frames.
    static float FirstFrame() {
        std::vector<float> out(2 * 512);
        AudioRenderOffline(out.data(), 512);
        return out[2 * 256];
    }
};

TEST_F(EffectsTest, EachEffectPlaysAtHalfVolume) {
    ASSERT_EQ(LoadSoundEffects(), 1);
    struct Case {
        int which;
        float level;
    };
    // Levels are half the constants in the files: 0.25 gives 0.125, 0.5 gives 0.25 and -0.5 gives
    // -0.25.
    for (Case c : {Case{SFX_PAGE, 0.125f}, Case{SFX_ARTICLE, 0.25f}, Case{SFX_BACK, -0.25f}}) {
        PlaySfx(c.which);
        EXPECT_NEAR(FirstFrame(), c.level, 0.005f) << c.which;
        // The effects last 0.1 s; this renders past their end so that the next one is measured
        // alone.
        std::vector<float> rest(2 * 8000);
        AudioRenderOffline(rest.data(), 8000);
    }
    PlaySfx(4);
    EXPECT_EQ(FirstFrame(), 0.0f);
}

TEST_F(EffectsTest, NothingPlaysWhenSoundIsNotWantedOrNotRunning) {
    ASSERT_EQ(LoadSoundEffects(), 1);
    // One flag is off at a time, which shows that either of them is enough to silence an effect.
    for (auto [wanted, running] : {std::pair{0, 1}, std::pair{1, 0}}) {
        g_app.soundWanted = wanted;
        g_app.soundRunning = running;
        PlaySfx(SFX_PAGE);
        EXPECT_EQ(FirstFrame(), 0.0f);
    }
}

TEST_F(EffectsTest, AMissingOrBadEffectNamesItself) {
    struct Case {
        char* field;
        const char* value;
        const char* message;
    };
    Write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
    // A well-formed 24-bit PCM wav: a form the layer does not take.
    audio_fixtures::Bytes wide = MakeWav(16, 1, 22050, 99, [](int, int) { return 0.0; });
    // 99 mono frames of 16 bits are 198 bytes, which also make 66 whole blocks of 3 bytes, so the
    // data length still fits the patched format.
    wide[32] = 3;  // block size
    wide[34] = 24;
    Write("wide.wav", wide);
    Case cases[] = {
        {g_config.soundArticle, "none.wav", "- error loading sfx(article)! (file 'none.wav' not found)"},
        {g_config.soundPage, "notes.txt",
         "- error loading sfx(page)! ('notes.txt' is not a WAV file; samples have to be a PCM wav of 8 or 16 "
         "bits, mono or stereo)"},
        {g_config.soundPage, "wide.wav",
         "- error loading sfx(page)! ('wide.wav' is 24-bit with 1 channel(s); samples have to be a PCM wav "
         "of 8 "
         "or 16 bits, mono or stereo)"},
        {g_config.soundBack, "", "- error loading sfx(back)! (no file named in vork.cfg)"},
    };
    for (const Case& c : cases) {
        // The old name is put back after the case, so only one effect is bad at a time.
        char saved[kConfigTextSize];
        snprintf(saved, sizeof saved, "%s", c.field);
        snprintf(c.field, kConfigTextSize, "%s", c.value);
        g_app.fatalErrorShown = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSoundEffects(), 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("EXCEPTION: '") + c.message + "'"), std::string::npos) << err;
        FreeSoundEffects();
        snprintf(c.field, kConfigTextSize, "%s", saved);
    }
}

TEST_F(EffectsTest, FreedEffectsAreEmptyAndSilent) {
    ASSERT_EQ(LoadSoundEffects(), 1);
    EXPECT_NE(g_sfxPage.sample, 0);
    FreeSoundEffects();
    EXPECT_EQ(g_sfxPage.sample, 0);
    PlaySfx(SFX_PAGE);
    EXPECT_EQ(FirstFrame(), 0.0f);
    SoundEffect missing;
    EXPECT_EQ(LoadSample(missing, "nowhere.wav"), 0);
    EXPECT_EQ(missing.sample, 0);
    // There is no result to check: the call only has to survive a sample of 0.
    PlaySample(missing);
}

}  // namespace
