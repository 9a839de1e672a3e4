// Data layer speed: LZRW3 expansion against a plain copy of its output, the packer's
// ratio on issue-like data, and decoding a full-screen JPEG.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/image.h"
#include "data/image_encode.h"
#include "data/lzrw3.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Pieces that look like an issue's files: article markup, 24-bit pictures with smooth
// areas, already-compressed data (JPEG, MP3) and tracker patterns with samples.
std::vector<Bytes> IssueLikeFiles() {
    std::mt19937 rng(1234);
    std::vector<Bytes> files;
    const char* words[] = {"the",      "scene",     "party", "demo", "<b>",  "</b>", "music",
                           "issue",    "greetings", "code",  "and",  "of",   "<p>",  "</p>",
                           "graphics", "tracker",   "disk",  "mag",  "<br>", "2026"};
    for (int a = 0; a < 8; ++a) {
        std::string text;
        while (text.size() < 60000) {
            text += words[rng() % 20];
            text += (rng() % 12 == 0) ? "\r\n" : " ";
        }
        files.emplace_back(text.begin(), text.end());
    }
    for (int p = 0; p < 4; ++p) {
        Bytes pic(54 + 320 * 240 * 3);
        for (size_t i = 54; i < pic.size(); ++i) {
            size_t px = (i - 54) / 3;
            pic[i] = static_cast<unsigned char>((px % 320) / 3 + (px / 320) / 4 +
                                                ((rng() % 16 == 0) ? rng() % 8 : 0));
        }
        files.push_back(pic);
    }
    for (int j = 0; j < 4; ++j) {
        Bytes noise(150000);
        for (auto& b : noise) b = static_cast<unsigned char>(rng());
        files.push_back(noise);
    }
    for (int m = 0; m < 2; ++m) {
        Bytes mod;
        for (int row = 0; row < 4096; ++row)
            for (int ch = 0; ch < 4; ++ch) {
                unsigned char cell[4] = {static_cast<unsigned char>(row % 7 ? 0 : 0x10 + ch),
                                         static_cast<unsigned char>(row % 16 ? 0 : 0x1D),
                                         static_cast<unsigned char>(row % 5 ? 0 : 0xC0), 0};
                mod.insert(mod.end(), cell, cell + 4);
            }
        for (int i = 0; i < 150000; ++i)
            mod.push_back(static_cast<unsigned char>(128 + 100 * ((i / 40) % 2) - 50));
        files.push_back(mod);
    }
    return files;
}

Bytes Concatenated() {
    Bytes all;
    for (const auto& f : IssueLikeFiles()) all.insert(all.end(), f.begin(), f.end());
    return all;
}

void BM_Lzrw3Expand(benchmark::State& state) {
    Bytes data = Concatenated();
    Bytes packed;
    Lzrw3Compress(data.data(), static_cast<int>(data.size()), &packed);
    Bytes out;
    for (auto _ : state) {
        Lzrw3Expand(packed.data(), static_cast<int>(packed.size()), static_cast<int>(data.size()), &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Lzrw3Expand)->Unit(benchmark::kMillisecond);

// The baseline: copying the expanded bytes into a fresh buffer of the same size.
void BM_MemcpyOfOutput(benchmark::State& state) {
    Bytes data = Concatenated();
    Bytes out;
    for (auto _ : state) {
        out.assign(data.size() + 128, 0);
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_MemcpyOfOutput)->Unit(benchmark::kMillisecond);

// The packer's choice per file: compressed when smaller, else stored.
void BM_PackRatio(benchmark::State& state) {
    std::vector<Bytes> files = IssueLikeFiles();
    double unpacked = 0, packedTotal = 0, textIn = 0, textOut = 0;
    for (auto _ : state) {
        unpacked = packedTotal = textIn = textOut = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            Bytes packed;
            Lzrw3Compress(files[i].data(), static_cast<int>(files[i].size()), &packed);
            double size = static_cast<double>(std::min(packed.size(), files[i].size()));
            unpacked += static_cast<double>(files[i].size());
            packedTotal += size;
            if (i < 8) {
                textIn += static_cast<double>(files[i].size());
                textOut += size;
            }
        }
    }
    state.counters["packed_over_unpacked"] = packedTotal / unpacked;
    state.counters["text_packed_over_unpacked"] = textOut / textIn;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(unpacked));
}
BENCHMARK(BM_PackRatio)->Unit(benchmark::kMillisecond);

std::string WriteTestJpeg() {
    std::vector<uint32_t> pixels(640 * 480);
    std::mt19937 rng(5);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            pixels[y * 640 + x] = (x / 3) << 16 | (y / 2) << 8 | (rng() % 32 + ((x / 40 + y / 40) % 2) * 160);
    std::vector<unsigned char> bytes;
    EncodeJPEG(pixels.data(), 640, 480, 85, &bytes);
    std::string path = (std::filesystem::temp_directory_path() / "vork-bench-640x480.jpg").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void BM_LoadJPEG640x480(benchmark::State& state) {
    std::string path = WriteTestJpeg();
    for (auto _ : state) {
        ImagePtr image = LoadJPEG(path.c_str(), 0);
        if (!image) {
            state.SkipWithError("LoadJPEG failed");
            break;
        }
        benchmark::DoNotOptimize(image->pixels.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadJPEG640x480)->Unit(benchmark::kMillisecond);

}  // namespace
