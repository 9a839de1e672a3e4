// Whole-screen pixel operations against memcpy of the 640 x 480 x 4 bytes of one frame,
// measured in the same run. Compare the "bytes_per_second" figures.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/pixels.h"

namespace {

// Times each pixel routine over one full frame. Run is the shared loop: it fetches the single set
// of buffers, calls the operation once per iteration and credits it with one frame of bytes. The
// buffers are not refilled between iterations or benchmarks, so a routine that writes into them
// works on what earlier calls left there.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;
constexpr int64_t kFrameBytes = int64_t{kPixels} * 4;

struct Buffers {
    std::vector<uint32_t> a, b;
    std::vector<unsigned char> out;
    Buffers() : a(kPixels), b(kPixels), out(kFrameBytes) {
        for (int i = 0; i < kPixels; ++i) {
            // Unsigned multiplication wraps, and the mask clears the top byte: i = 1 gives
            // 0x9E3779B1, stored as 0x3779B1.
            a[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
            // Indexes 0, 7, 14 and so on are zero. The others are spread out, for example 0x123456
            // + 0x9E37 = 0x12D28D at index 1.
            b[i] = (i % 7 == 0) ? 0 : static_cast<uint32_t>(i * 40503u + 0x123456) & 0x00FFFFFF;
        }
    }
};

Buffers& Data() {
    static Buffers buffers;
    return buffers;
}

template <typename Op>
void Run(benchmark::State& state, Op op) {
    // Fetched before the loop, so the first call's filling of the buffers is not timed.
    Buffers& d = Data();
    for (auto _ : state) {
        op(d);
        benchmark::DoNotOptimize(d.a.data());
        benchmark::DoNotOptimize(d.out.data());
        // Makes the compiler treat the writes as observed; otherwise it could drop them.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void BM_Memcpy(benchmark::State& s) {
    Run(s, [](Buffers& d) { std::memcpy(d.out.data(), d.b.data(), kFrameBytes); });
}

void BM_ConvertPixels(benchmark::State& s) {
    // The depth comes from the Arg values at registration and is set outside the timed loop.
    SetConvertDepth(static_cast<int>(s.range(0)));
    Run(s, [](Buffers& d) { ConvertPixels(d.out.data(), d.b.data(), kPixels); });
}

void BM_AverageBuffers(benchmark::State& s) {
    Run(s, [](Buffers& d) { AverageBuffers(d.a.data(), d.b.data(), kPixels); });
}
void BM_DarkenBuffer(benchmark::State& s) {
    Run(s, [](Buffers& d) { DarkenBuffer(d.a.data(), kPixels, 3); });
}
void BM_MixBuffers(benchmark::State& s) {
    Run(s, [](Buffers& d) { MixBuffers(d.a.data(), d.b.data(), 200, 180, kPixels); });
}
void BM_CrossFadeBuffers(benchmark::State& s) {
    Run(s, [](Buffers& d) { CrossFadeBuffers(d.a.data(), d.b.data(), 128, kPixels); });
}
void BM_BlitCopy(benchmark::State& s) {
    Run(s, [](Buffers& d) { BlitCopy(d.a.data(), kWidth, kHeight, 0, 0, d.b.data(), kWidth, kHeight); });
}
void BM_BlitTransparent(benchmark::State& s) {
    Run(s,
        [](Buffers& d) { BlitTransparent(d.a.data(), kWidth, kHeight, 0, 0, d.b.data(), kWidth, kHeight); });
}
void BM_BlitAdditive(benchmark::State& s) {
    Run(s, [](Buffers& d) { BlitAdditive(d.a.data(), kWidth, kHeight, 0, 0, d.b.data(), kWidth, kHeight); });
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_ConvertPixels)->Arg(15)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_AverageBuffers);
BENCHMARK(BM_DarkenBuffer);
BENCHMARK(BM_MixBuffers);
BENCHMARK(BM_CrossFadeBuffers);
BENCHMARK(BM_BlitCopy);
BENCHMARK(BM_BlitTransparent);
BENCHMARK(BM_BlitAdditive);
