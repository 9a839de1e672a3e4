#include "audio/wav.h"

#include <gtest/gtest.h>

#include "audio_fixtures.h"

using namespace audio_fixtures;

namespace {

TEST(AudioWav, DecodesEightBitMonoAndSixteenBitStereo) {
    Bytes mono = MakeWav(8, 1, 44100, 4, [](int f, int) { return f == 1 ? 1.0 : f == 2 ? -1.0 : 0.0; });
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(mono.data(), mono.size(), 44100, d), 1);
    ASSERT_EQ(d.channels, 1);
    ASSERT_EQ(d.FrameCount(), 4);
    EXPECT_FLOAT_EQ(d.frames[0], 0.0f);
    EXPECT_NEAR(d.frames[1], 1.0f, 0.01f);
    EXPECT_NEAR(d.frames[2], -1.0f, 0.01f);

    Bytes stereo = MakeWav(16, 2, 44100, 3, [](int, int ch) { return ch ? -0.5 : 0.25; });
    ASSERT_EQ(DecodeWav(stereo.data(), stereo.size(), 44100, d), 1);
    ASSERT_EQ(d.channels, 2);
    ASSERT_EQ(d.FrameCount(), 3);
    EXPECT_NEAR(d.frames[0], 0.25f, 1e-4);
    EXPECT_NEAR(d.frames[1], -0.5f, 1e-4);
}

TEST(AudioWav, ResamplesToTheMixerRate) {
    Bytes wav = MakeWav(16, 1, 22050, 22050, [](int f, int) { return f / 22050.0; });
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), 44100, d), 1);
    EXPECT_EQ(d.FrameCount(), 44100);
    EXPECT_NEAR(d.frames[22050], 0.5f, 1e-3);  // halfway through, halfway up the ramp
    EXPECT_NEAR(d.frames[22051], 0.5f, 1e-3);
}

TEST(AudioWav, KeepsWhatATruncatedFileHas) {
    Bytes wav = MakeWav(8, 1, 44100, 1000, [](int, int) { return 0.5; });
    wav.erase(wav.end() - 400, wav.end());
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), 44100, d), 1);
    EXPECT_EQ(d.FrameCount(), 600);
}

TEST(AudioWav, RefusesWhatItCannotPlay) {
    Bytes good = MakeWav(8, 1, 44100, 100, [](int, int) { return 0.0; });
    AudioSampleData d;
    struct Case {
        const char* name;
        size_t offset;
        std::vector<unsigned char> bytes;
    };
    // Offsets into the canonical 44-byte header.
    Case cases[] = {
        {"not RIFF", 0, {'R', 'I', 'F', 'X'}},
        {"not WAVE", 8, {'A', 'V', 'I', ' '}},
        {"compressed", 20, {2, 0}},
        {"six channels", 22, {6, 0}},
        {"24 bits", 34, {24, 0}},
        {"zero rate", 24, {0, 0, 0, 0}},
        {"bad block align", 32, {3, 0}},
        {"no data chunk", 36, {'j', 'u', 'n', 'k'}},
        {"huge fmt chunk", 16, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + c.offset);
        EXPECT_EQ(DecodeWav(b.data(), b.size(), 44100, d), 0) << c.name;
    }
    for (size_t cut = 0; cut < 44; ++cut) EXPECT_EQ(DecodeWav(good.data(), cut, 44100, d), 0) << cut;
    EXPECT_EQ(DecodeWav(nullptr, 0, 44100, d), 0);
}

TEST(AudioWav, SkipsUnknownChunksWithPadding) {
    Bytes wav = MakeWav(8, 1, 44100, 10, [](int, int) { return 0.5; });
    Bytes extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, one pad byte
    wav.insert(wav.begin() + 36, extra.begin(), extra.end());
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), 44100, d), 1);
    EXPECT_EQ(d.FrameCount(), 10);
}

}  // namespace
