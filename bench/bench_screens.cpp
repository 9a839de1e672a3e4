// Building a viewer page and one frame of its cross-fade, against a frame-sized memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_state.h"
#include "core/config.h"
#include "display/pixels.h"
#include "scratch.h"
#include "screens/article_doc.h"
#include "screens/viewer.h"
#include "test_fonts.h"
#include "text/font.h"

namespace fs = std::filesystem;

namespace {

// Counts pixels; byte sizes below multiply it by 4.
constexpr int kPixels = 640 * 480;

// Fills the program's global buffers, pictures and config table as well as its own article, so
// every benchmark here must call TheSetup before touching g_app. The working folder stays changed
// afterwards.
struct Setup {
    ArticleDoc doc;
    Setup() {
        const fs::path dir = vtest::MakeScratchFolder("vork-bench", "screens");
        fs::current_path(dir);
        vtest::CopyTestFonts(dir);
        std::string article;
        const char* words[] = {"reading",        "diskmag", "<b>bold</b>", "pages",
                               "<i>slanted</i>", "words",   "music"};
        // Each tagged word closes its own tag, so the text stays balanced wherever the cycle of
        // seven stops.
        for (int i = 0; i < 400; i++) article += std::string(words[i % 7]) + " ";
        // The temporary stream closes at the end of this statement, so the file is complete when
        // LoadArticle opens it.
        std::ofstream(dir / "bench.aua") << article;

        for (FrameBuffer* b : {&g_app.screenBuf, &g_app.pageBuf, &g_app.workBuf, &g_app.messageBuf})
            b->assign(kPixels, 0);
        auto plain = [](int w, int h, uint32_t c) {
            auto image = std::make_unique<ImageData>();
            image->width = w;
            image->height = h;
            image->pixels.assign(static_cast<size_t>(w) * h, c);
            return image;
        };
        g_app.picFull = plain(640, 480, 0x304050);
        g_app.picHelp2 = plain(640, 80, 0x101010);
        g_app.picTopbar = plain(640, 20, 0x202020);
        // Takes the next free row of the table. The key of this topic row, "bench", is the section
        // of the article row below and the name passed to ComposeViewerPage, so the three must
        // agree.
        ConfigLine& topic = g_config.lines[g_config.count++];
        std::snprintf(topic.section, sizeof topic.section, "topic");
        std::snprintf(topic.key, sizeof topic.key, "bench");
        std::snprintf(topic.value, sizeof topic.value, "Bench");
        ConfigLine& line = g_config.lines[g_config.count++];
        std::snprintf(line.section, sizeof line.section, "bench");
        std::snprintf(line.key, sizeof line.key, "bench.aua");
        std::snprintf(line.value, sizeof line.value, "Bench article~one");
        InitTextEngine();
        LoadArticle("bench.aua", &doc);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void BM_FrameMemcpy(benchmark::State& state) {
    // Called for its effect: without it the buffers would be unsized.
    TheSetup();
    for (auto _ : state) {
        std::memcpy(g_app.workBuf.data(), g_app.pageBuf.data(), kPixels * 4);
        benchmark::ClobberMemory();
    }
    // The 64-bit iteration count comes first, so the product is 64-bit; at 1,228,800 bytes a
    // frame, an int would overflow after 1,747 iterations.
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_FrameMemcpy);

void BM_ComposeViewerPage(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) {
        // Leaves the page in pageBuf, which BM_CrossFadeFrame copies from; run alone, that
        // benchmark finds the zeros from Setup there.
        ComposeViewerPage(g_app.pageBuf.data(), "bench", 0, &s.doc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeViewerPage)->Unit(benchmark::kMicrosecond);

// One frame of the page cross-fade: the region copied back in, then faded over the old picture.
void BM_CrossFadeFrame(benchmark::State& state) {
    TheSetup();
    // Rows 20 to 399, counted in pixels, hence the factor 4 in the memcpy.
    const int first = 20 * 640, count = 380 * 640;
    int level = 0;
    for (auto _ : state) {
        std::memcpy(g_app.workBuf.data() + first, g_app.pageBuf.data() + first, count * 4);
        CrossFadeBuffers(g_app.workBuf.data() + first, g_app.screenBuf.data() + first, level, count);
        // Wraps within 0..255: after 250 comes 260 & 255 = 4, so the loop passes through all 128
        // even levels.
        level = (level + 10) & 255;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMicrosecond);

void BM_LinkHighlight(benchmark::State& state) {
    TheSetup();
    // The point 120, 110 falls in the first link and above the second; both carry the same target,
    // "a".
    LinkEntry links[2] = {{100, 100, 160, 115, "a"}, {100, 120, 140, 135, "a"}};
    int over = 0;
    for (auto _ : state) {
        // Each pass starts with no link hovered instead of the state left by the pass before.
        g_viewer.hoveredLink = -1;
        HighlightLinks(120, 110, links, 2, &over);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LinkHighlight)->Unit(benchmark::kMicrosecond);

}  // namespace
