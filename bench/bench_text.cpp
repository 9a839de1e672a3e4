// Text engine and page layout: a dense article page drawn with a warm and with a cold
// glyph cache, and one line of text written from a warm cache.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch.h"
#include "test_fonts.h"
#include "text/aua.h"
#include "text/font.h"
#include "text/layout.h"

namespace {

namespace fs = std::filesystem;

// Swallows the text engine's messages; Workspace installs it before starting the engine.
void Quiet(const char*, const char*) {}

void WriteBMP(const fs::path& path, int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes. 3w + w is 4w, so w % 4 is the padding: w = 5
    // gives 15 + 1 = 16 bytes, and w = 160 needs none.
    int fill = w % 4;
    std::string rows;
    for (int y = 0; y < h; y++) {
        // Pixels are stored blue, green, red, and a positive height means bottom row first, so y =
        // 0 is the lowest row.
        for (int x = 0; x < w; x++) rows += std::string{static_cast<char>(x), static_cast<char>(y), '\x40'};
        rows.append(static_cast<size_t>(fill), '\0');
    }
    std::string head = "BM";
    // Writes the low byte first whatever the host's byte order, as the format demands.
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) head += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The pixels start after a 14-byte file header and a 40-byte info header, 54 in all; the 160 x
    // 100 picture makes a file of 48,054 bytes.
    le32(static_cast<uint32_t>(54 + rows.size()));
    le32(0);
    le32(54);
    le32(40);
    le32(static_cast<uint32_t>(w));
    le32(static_cast<uint32_t>(h));
    // Two 16-bit fields: one plane, 24 bits per pixel. The six zeros after them include the
    // compression field, which means uncompressed.
    head += std::string{1, 0, 24, 0};
    for (int i = 0; i < 6; i++) le32(0);
    std::ofstream(path, std::ios::binary) << head << rows;
}

// A folder with the fonts and the picture, entered for the whole run.
struct Workspace {
    Workspace() {
        dir = vtest::MakeScratchFolder("vork-bench", "text");
        vtest::CopyTestFonts(dir / "data");
        WriteBMP(dir / "pic.bmp", 160, 100);
        fs::current_path(dir);
        SetTextErrorSink(Quiet);
        InitTextEngine();

        static const char* words[] = {"diskmag", "reader", "pages", "justified", "text",
                                      "with",    "links",  "and",   "pictures",  "flowing",
                                      "around",  "boxes",  "of",    "a",         "layout"};
        std::string text = "<size 8><aj><imagexy pic.bmp 420 20>";
        for (int i = 0; i < 400; i++) {
            // Each round of 40 words has ten bold and ten italic ones. 400 is a multiple of 40, so
            // the last tag is closed too.
            if (i % 40 == 10) text += "<b>";
            if (i % 40 == 20) text += "</b><i>";
            if (i % 40 == 30) text += "</i>";
            text += words[i % 15];
            text += ' ';
        }
        ParseAUA("bench.aua", reinterpret_cast<const unsigned char*>(text.data()),
                 static_cast<int>(text.size()), &article);
        article.left = 20;
        article.top = 25;
        article.right = 620;
        article.bottom = 430;
        pixels.assign(640 * 480, 0);
    }
    fs::path dir;
    AuaArticle article;
    std::vector<uint32_t> pixels;
};

// The first caller pays for the set-up, before its timing loop; the article and pixels are then
// shared by all benchmarks here.
Workspace& Space() {
    static Workspace w;
    return w;
}

void BM_RenderPageWarm(benchmark::State& state) {
    Workspace& w = Space();
    // An untimed pass that fills the glyph cache, so the loop measures drawing alone.
    RenderAUA(w.pixels.data(), 640, 480, &w.article, 0);
    for (auto _ : state) {
        RenderAUA(w.pixels.data(), 640, 480, &w.article, 0);
        benchmark::DoNotOptimize(w.pixels.data());
    }
    state.counters["overflowed"] = LastRenderOverflowed();
}
BENCHMARK(BM_RenderPageWarm)->Unit(benchmark::kMicrosecond);

// Every glyph rasterised again, the fonts opened again.
void BM_RenderPageCold(benchmark::State& state) {
    Workspace& w = Space();
    for (auto _ : state) {
        // Restarting the engine empties the cache but is kept out of the time; only the render
        // that refills it counts.
        state.PauseTiming();
        DoneTextEngine();
        InitTextEngine();
        state.ResumeTiming();
        RenderAUA(w.pixels.data(), 640, 480, &w.article, 0);
        benchmark::DoNotOptimize(w.pixels.data());
    }
    state.counters["glyphs"] = GetGlyphCacheStats().rendered;
}
BENCHMARK(BM_RenderPageCold)->Unit(benchmark::kMicrosecond);

void BM_Write40Warm(benchmark::State& state) {
    Workspace& w = Space();
    // Target, font and colour are set here and not taken from Workspace, because BM_RenderPageCold
    // may have restarted the engine in between.
    ResetText(w.pixels.data(), 640, 480);
    SelectFont("verdana", 0, 0, 0);
    SetTextColor(200, 220, 255);
    // Exactly 40 characters, so the time divided by 40 is the cost per character.
    const char* line = "The quick brown fox jumps over the dog.!";
    Write(line, 20, 100);
    for (auto _ : state) {
        Write(line, 20, 100);
        benchmark::DoNotOptimize(w.pixels.data());
    }
}
BENCHMARK(BM_Write40Warm)->Unit(benchmark::kMicrosecond);

// Same text and steps as BM_Write40Warm but without SetTextColor, so it draws in the colour
// current after ResetText; the two times show what the colour costs.
void BM_Write40WarmWhite(benchmark::State& state) {
    Workspace& w = Space();
    ResetText(w.pixels.data(), 640, 480);
    SelectFont("verdana", 0, 0, 0);
    const char* line = "The quick brown fox jumps over the dog.!";
    Write(line, 20, 100);
    for (auto _ : state) {
        Write(line, 20, 100);
        benchmark::DoNotOptimize(w.pixels.data());
    }
}
BENCHMARK(BM_Write40WarmWhite)->Unit(benchmark::kMicrosecond);

}  // namespace
