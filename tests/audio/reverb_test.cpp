/*
 * Feeds the reverb known signals and measures what comes out: an impulse for decay time, tone and
 * wet level, a sine for the dry path, noise for cutting the signal into pieces. ImpulseTail builds
 * a fresh reverb and returns its wet part, which DecayTo60dB or a small filter inside a test
 * reduces to one number. The order is ReverbInit, then the coefficients, then ReverbProcess, which
 * overwrites an interleaved stereo buffer in place. Internal state carries over between calls on
 * one reverb, and the last test relies on that.
 */
#include "audio/reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kRate = 44100;

// Wet response (output minus the dry impulse) of a reverb to a unit impulse, mono sum.
std::vector<double> ImpulseTail(const AudioReverbParams& params, int frames) {
    AudioReverb reverb;
    ReverbInit(reverb, kRate);
    reverb.coeffs = ReverbCoefficients(params, kRate);
    std::vector<float> buf(2 * size_t(frames), 0.0f);
    buf[0] = buf[1] = 1.0f;
    ReverbProcess(reverb, buf.data(), frames);
    std::vector<double> wet(frames);
    // The dry impulse sits in frame 0 alone, so 1.0 comes off there and nowhere else. This fits a
    // first parameter of 0 dB; another value scales the dry signal too, as the -6 dB case further
    // down shows.
    for (int i = 0; i < frames; ++i) wet[i] = 0.5 * (buf[2 * i] + buf[2 * i + 1]) - (i == 0 ? 1.0 : 0.0);
    return wet;
}

// Time in seconds at which the backward-integrated energy falls 60 dB below its start.
double DecayTo60dB(const std::vector<double>& x) {
    // The extra zero element lets the sum start at the last sample without a special case. Summing
    // from the back gives a curve that never rises, so its first crossing is the decay time even
    // when the tail itself ripples.
    std::vector<double> edc(x.size() + 1, 0.0);
    for (size_t i = x.size(); i-- > 0;) edc[i] = edc[i + 1] + x[i] * x[i];
    // -60 dB is an energy ratio of 1e-6. A silent tail gives 0/0, whose comparison is false, so
    // the result is -1 and the caller's ASSERT_GT reports it.
    for (size_t i = 0; i < x.size(); ++i)
        if (10 * std::log10(edc[i] / edc[0]) <= -60.0) return double(i) / kRate;
    return -1;
}

TEST(AudioReverb, DecayReachesMinus60dBNearTheReverbTime) {
    for (float ms : {300.0f, 1000.0f, 2500.0f}) {
        SCOPED_TRACE(ms);
        AudioReverbParams p{0.0f, 0.0f, ms, 0.999f};
        // Three times the reverb time is rendered, so little energy is cut off the end of the
        // backward sum; 300 ms gives about 39690 frames.
        std::vector<double> tail = ImpulseTail(p, int(3 * ms / 1000 * kRate));
        double t60 = DecayTo60dB(tail);
        ASSERT_GT(t60, 0);
        EXPECT_NEAR(t60, ms / 1000.0, 0.25 * ms / 1000.0);
    }
}

TEST(AudioReverb, LowerHighFrequencyRatioKillsHighsSooner) {
    auto highEnergy = [](float ratio) {
        AudioReverbParams p{0.0f, 0.0f, 1000.0f, ratio};
        std::vector<double> tail = ImpulseTail(p, kRate);
        double e = 0;  // first difference: a high-pass, weighted towards the top octaves
        // Frames 8820 to 17639. Starting above 0 also keeps tail[i - 1] inside the vector.
        for (int i = int(0.2 * kRate); i < int(0.4 * kRate); ++i) e += std::pow(tail[i] - tail[i - 1], 2);
        return e;
    };
    auto lowEnergy = [](float ratio) {
        AudioReverbParams p{0.0f, 0.0f, 1000.0f, ratio};
        std::vector<double> tail = ImpulseTail(p, kRate);
        double e = 0, smooth = 0;  // one-pole low-pass around 200 Hz
        for (int i = 0; i < int(0.4 * kRate); ++i) {
            // The corner lies near 0.03 * 44100 / (2 * pi) = 211 Hz. The filter runs from frame 0
            // although summing starts at 0.2 s, so it has settled by then.
            smooth += 0.03 * (tail[i] - smooth);
            if (i >= int(0.2 * kRate)) e += smooth * smooth;
        }
        return e;
    };
    double high9 = highEnergy(0.9f), high5 = highEnergy(0.5f), high1 = highEnergy(0.1f);
    EXPECT_LT(high5, high9 * 0.5);
    EXPECT_LT(high1, high5 * 0.1);
    // The lows keep the full time: far less difference there.
    EXPECT_GT(lowEnergy(0.1f), lowEnergy(0.9f) * 0.2);
}

TEST(AudioReverb, MixAtMinus96LeavesOnlyTheDrySignal) {
    AudioReverb reverb;
    ReverbInit(reverb, kRate);
    std::vector<float> in(2 * 20000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(i * 0.37) * 0.8);
    // The reverb is not reset between the two mixes, so the second pass starts with whatever the
    // first one left inside.
    for (float mix : {-96.0f, -200.0f}) {
        reverb.coeffs = ReverbCoefficients({0.0f, mix, 3000.0f, 0.5f}, kRate);
        std::vector<float> out = in;
        ReverbProcess(reverb, out.data(), 20000);
        // Exact equality: the wet path must add nothing at all and a dry gain of 0 dB must be
        // exactly 1.
        EXPECT_EQ(out, in) << mix;
    }
    reverb.coeffs = ReverbCoefficients({-6.0f, -96.0f, 1000.0f, 0.5f}, kRate);
    std::vector<float> out = in;
    ReverbProcess(reverb, out.data(), 20000);
    // Index 101 is the second channel of frame 50; -6 dB is 10^(-6/20) = 0.501.
    EXPECT_NEAR(out[101], in[101] * 0.501f, 1e-4);
}

TEST(AudioReverb, MixSetsTheWetLevelInDecibels) {
    auto energy = [](float mix) {
        std::vector<double> tail = ImpulseTail({0.0f, mix, 1000.0f, 0.5f}, kRate / 2);
        double e = 0;
        for (double v : tail) e += v * v;
        return 10 * std::log10(e);
    };
    // A mix 20 dB lower scales the tail by 0.1 and its energy by 0.01, which is again 20 dB.
    EXPECT_NEAR(energy(0.0f) - energy(-20.0f), 20.0, 0.01);
    EXPECT_NEAR(energy(-10.0f) - energy(-40.0f), 30.0, 0.01);
}

TEST(AudioReverb, OutOfRangeParametersStayFinite) {
    const float nan = std::nanf("");
    AudioReverbParams cases[] = {{0, 0, 0.0f, 0.0f},     {0, 5, 99999.0f, 1.0f},  {nan, nan, nan, nan},
                                 {0, 0, 0.001f, 0.001f}, {0, 0, 3000.0f, 0.999f}, {-200, 0, 1000, 0.5f}};
    for (const AudioReverbParams& p : cases) {
        std::vector<double> tail = ImpulseTail(p, 20000);
        for (double v : tail) ASSERT_TRUE(std::isfinite(v));
        // Finite samples could still be growing; the bound on the last one catches feedback that
        // builds up.
        ASSERT_LT(std::fabs(tail.back()), 1.0);
    }
}

// The network runs in stretches between the wraps of its lines; where the caller cuts the
// signal must not matter, down to the last bit.
TEST(AudioReverb, PiecesOfAnySizeGiveTheSameOutput) {
    std::vector<float> input(2 * 3 * 2797);
    unsigned seed = 7;
    for (float& v : input) {
        // Unsigned arithmetic wraps by definition, so the fixed seed yields the same noise on each
        // run, in the range -0.5 up to but not including 0.5.
        seed = seed * 1103515245u + 12345u;
        v = float((seed >> 8) & 0xFFFF) / 65536.0f - 0.5f;
    }
    auto run = [&](int piece) {
        AudioReverb reverb;
        ReverbInit(reverb, kRate);
        reverb.coeffs = ReverbCoefficients({0.0f, -3.0f, 1400.0f, 0.3f}, kRate);
        std::vector<float> buf = input;
        int frames = int(buf.size() / 2);
        // The last piece is shortened to what is left: 8391 frames in pieces of 512 make 16 full
        // ones and one of 199.
        for (int at = 0; at < frames; at += piece)
            ReverbProcess(reverb, buf.data() + 2 * at, std::min(piece, frames - at));
        return buf;
    };
    std::vector<float> whole = run(int(input.size() / 2));
    // Guards the comparison below, which a reverb that changed nothing would pass as well.
    EXPECT_NE(whole, input);
    for (int piece : {1, 7, 512, 1433, 2048}) EXPECT_EQ(run(piece), whole) << piece;
}

}  // namespace
