/*
 * Builds WAV files in memory, sometimes patches, cuts or reorders their bytes, and checks what the
 * decoder makes of them. DecodeWav takes the bytes and a target rate, returns 1 and fills an
 * AudioSampleData when it can play the file, and returns 0 when it cannot; WavRefusal then names
 * the reason for the same bytes, or gives an empty text for a good file. Samples come back as
 * floats, interleaved by channel and already at the target rate. One test measures the resampling
 * against the sox program and is skipped where its commands fail.
 */
#include "audio/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "audio_fixtures.h"
#include "test_support.h"

using namespace audio_fixtures;

namespace {

TEST(AudioWav, DecodesEightBitMonoAndSixteenBitStereo) {
    Bytes mono = MakeWav(8, 1, 44100, 4, [](int f, int) { return f == 1 ? 1.0 : f == 2 ? -1.0 : 0.0; });
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(mono.data(), mono.size(), 44100, d), 1);
    ASSERT_EQ(d.channels, 1);
    ASSERT_EQ(d.FrameCount(), 4);
    EXPECT_FLOAT_EQ(d.frames[0], 0.0f);
    // One 8-bit step is about 1/128, or 0.0078, so full scale may land a step short of 1.0 and
    // still pass. Silence has no such slack.
    EXPECT_NEAR(d.frames[1], 1.0f, 0.01f);
    EXPECT_NEAR(d.frames[2], -1.0f, 0.01f);

    Bytes stereo = MakeWav(16, 2, 44100, 3, [](int, int ch) { return ch ? -0.5 : 0.25; });
    // The mono result is still in d here, so the counts below also show that a second decode
    // replaces the first instead of adding to it.
    ASSERT_EQ(DecodeWav(stereo.data(), stereo.size(), 44100, d), 1);
    ASSERT_EQ(d.channels, 2);
    ASSERT_EQ(d.FrameCount(), 3);
    // Index 0 is channel 0 of the first frame and index 1 is channel 1 of the same frame.
    // Different values per channel would reveal a swap.
    EXPECT_NEAR(d.frames[0], 0.25f, 1e-4);
    EXPECT_NEAR(d.frames[1], -0.5f, 1e-4);
}

TEST(AudioWav, ResamplesToTheMixerRate) {
    // A ramp makes each output value tell its own time. Output frame 22050 lies at 0.5 s, which is
    // source frame 11025, and 11025 / 22050 is 0.5.
    Bytes wav = MakeWav(16, 1, 22050, 22050, [](int f, int) { return f / 22050.0; });
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), 44100, d), 1);
    EXPECT_EQ(d.FrameCount(), 44100);
    EXPECT_NEAR(d.frames[22050], 0.5f, 1e-3);  // halfway through, halfway up the ramp
    // This frame falls between source frames 11025 and 11026, so its value has to be interpolated:
    // about 0.50002, well within the tolerance.
    EXPECT_NEAR(d.frames[22051], 0.5f, 1e-3);
}

// Pearson correlation of the first n samples: means are removed and the spread divided out, so a
// constant offset or a different volume does not lower the score, only a different shape does.
// Needs n above zero and no longer than either vector, and neither signal may be constant, or the
// division is by zero.
double Correlation(const std::vector<float>& a, const std::vector<float>& b, size_t n) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (size_t i = 0; i < n; ++i) {
        sa += a[i], sb += b[i], saa += a[i] * a[i], sbb += b[i] * b[i], sab += a[i] * b[i];
    }
    double ma = sa / n, mb = sb / n;
    return (sab / n - ma * mb) / std::sqrt((saa / n - ma * ma) * (sbb / n - mb * mb));
}

// An 8-bit 4 kHz game sound, a rising square wave with its harmonics up to the edge of
// the band, brought to 44.1 kHz as sox's high-quality rate effect does it offline.
TEST(AudioWav, ResamplesLikeAHighQualityResampler) {
    const std::string dir = vtest::MakeScratchFolder("vork-wav").string();
    std::string wav = dir + "/zap.wav", raw = dir + "/zap.raw";
    std::string make =
        "sox -n -r 4000 -b 8 -c 1 '" + wav + "' synth 0.3 square 1300:1900 vol 0.5 2>/dev/null";
    std::string rate = "sox '" + wav + "' -e floating-point -b 32 -r 44100 -t raw '" + raw + "' rate -h";
    // The second command reads the file the first one writes, so it runs only if the first
    // succeeded.
    bool made = std::system(make.c_str()) == 0 && std::system(rate.c_str()) == 0;
    // Both files are read before the folder is removed, and the folder goes before the skip below,
    // so a skipped run leaves nothing behind either.
    Bytes bytes = ReadFileBytes(wav), reference = ReadFileBytes(raw);
    std::filesystem::remove_all(dir);
    if (!made) GTEST_SKIP() << "sox is not installed";
    // The raw file has no header, just 32-bit floats, so its size divided by the size of a float
    // is the number of mono frames.
    std::vector<float> expected(reference.size() / sizeof(float));
    std::memcpy(expected.data(), reference.data(), expected.size() * sizeof(float));

    AudioSampleData d;
    ASSERT_EQ(DecodeWav(bytes.data(), bytes.size(), 44100, d), 1);
    // The correlation looks only at the length both have in common, so a missing or surplus tail
    // has to be caught here.
    EXPECT_EQ(d.FrameCount(), int(expected.size()));
    // Linear interpolation reaches 0.90 here.
    EXPECT_GT(Correlation(d.frames, expected, std::min(d.frames.size(), expected.size())), 0.999);
}

TEST(AudioWav, KeepsWhatATruncatedFileHas) {
    Bytes wav = MakeWav(8, 1, 44100, 1000, [](int, int) { return 0.5; });
    // The file was made for 1000 one-byte frames; 400 bytes fewer leave 600, and these are decoded
    // rather than the whole file refused.
    wav.erase(wav.end() - 400, wav.end());
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), 44100, d), 1);
    EXPECT_EQ(d.FrameCount(), 600);
}

TEST(AudioWav, RefusesWhatItCannotPlaySayingWhy) {
    Bytes good = MakeWav(8, 1, 44100, 100, [](int, int) { return 0.0; });
    AudioSampleData d;
    // One patch to an otherwise good file: bytes overwrite the header at offset, so the refusal
    // expected is owed to that field alone.
    struct Case {
        const char* name;
        size_t offset;
        std::vector<unsigned char> bytes;
        const char* refusal;
    };
    // Offsets into the canonical 44-byte header.
    Case cases[] = {
        {"not RIFF", 0, {'R', 'I', 'F', 'X'}, "is not a WAV file"},
        {"not WAVE", 8, {'A', 'V', 'I', ' '}, "is not a WAV file"},
        {"an MP3 file", 0, {'I', 'D', '3', 3}, "is an MP3 file, not a WAV"},
        {"compressed", 20, {2, 0}, "is a compressed WAV (Microsoft ADPCM)"},
        {"unknown compression", 20, {0x34, 0x12}, "is a compressed WAV (format 0x1234)"},
        {"float",
         20,
         {3, 0},
         "is a WAV whose format marks its 8-bit samples as floating point, which they "
         "cannot be at 8 bits"},
        {"six channels", 22, {6, 0}, "is 8-bit with 6 channel(s)"},
        {"24 bits", 34, {24, 0}, "is 24-bit with 1 channel(s)"},
        {"zero rate", 24, {0, 0, 0, 0}, "has a sample rate of 0 Hz"},
        {"bad block align",
         32,
         {3, 0},
         "says its frames are 3 bytes long, where 8-bit with 1 channel(s) makes 1"},
        {"no data chunk", 36, {'j', 'u', 'n', 'k'}, "is a WAV file without sound data"},
        {"huge fmt chunk", 16, {0xFF, 0xFF, 0xFF, 0x7F}, "is a WAV file without sound data"},
        {"short fmt chunk", 16, {8, 0, 0, 0}, "is a WAV file without its format chunk"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one patch from leaking into the next.
        Bytes b = good;
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + c.offset);
        EXPECT_EQ(DecodeWav(b.data(), b.size(), 44100, d), 0) << c.name;
        EXPECT_EQ(WavRefusal(b.data(), b.size()), c.refusal) << c.name;
    }
    // The unpatched file has nothing to refuse, which ties the refusals above to their patches.
    EXPECT_EQ(WavRefusal(good.data(), good.size()), "");
    // Cuts of 0 to 43 bytes all end inside the header, before the first sample.
    for (size_t cut = 0; cut < 44; ++cut) EXPECT_EQ(DecodeWav(good.data(), cut, 44100, d), 0) << cut;
    EXPECT_EQ(DecodeWav(nullptr, 0, 44100, d), 0);
}

// Writers may put the samples before their format.
TEST(AudioWav, ReadsADataChunkThatComesBeforeTheFormat) {
    Bytes wav = MakeWav(16, 2, 22050, 50, [](int f, int ch) { return ch ? -f / 50.0 : f / 50.0; });
    Bytes reordered = DataBeforeFormat(wav);
    AudioSampleData expected, got;
    // Decoding at the file's own rate needs no resampling, so the two results can be compared for
    // exact equality below.
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), 22050, expected), 1);
    ASSERT_EQ(DecodeWav(reordered.data(), reordered.size(), 22050, got), 1)
        << WavRefusal(reordered.data(), reordered.size());
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.frames, expected.frames);
}

TEST(AudioWav, ExtensibleFilesAreTakenByTheirSubFormat) {
    AudioSampleData d;
    // The first argument is the sub-format, with 1 for integer samples and 3 for floating point;
    // the second is the bits per sample.
    Bytes pcm = MakeExtensibleWav(1, 16);
    EXPECT_EQ(DecodeWav(pcm.data(), pcm.size(), 44100, d), 1) << WavRefusal(pcm.data(), pcm.size());
    EXPECT_EQ(d.FrameCount(), 10);
    Bytes float16 = MakeExtensibleWav(3, 16);
    EXPECT_EQ(DecodeWav(float16.data(), float16.size(), 44100, d), 0);
    EXPECT_EQ(
        WavRefusal(float16.data(), float16.size()),
        "is an extensible WAV whose sub-format marks its 16-bit samples as floating point, which they cannot "
        "be at 16 bits");
    // Floating point does exist at 32 bits, so the refusal names the sample format instead of
    // calling the header contradictory.
    Bytes float32 = MakeExtensibleWav(3, 32);
    EXPECT_EQ(WavRefusal(float32.data(), float32.size()), "holds 32-bit floating-point samples");
}

TEST(AudioWav, SkipsUnknownChunksWithPadding) {
    Bytes wav = MakeWav(8, 1, 44100, 10, [](int, int) { return 0.5; });
    Bytes extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, one pad byte
    // Offset 36 lies between the format chunk and the data chunk. The reader must step over 8
    // bytes of chunk header, 3 of content and 1 of padding; without the pad byte it would look for
    // the data chunk one byte too early.
    wav.insert(wav.begin() + 36, extra.begin(), extra.end());
    AudioSampleData d;
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), 44100, d), 1);
    EXPECT_EQ(d.FrameCount(), 10);
}

}  // namespace
