// One budget for every screen: the work behind each thing a reader does, on the demo issue,
// each beside a memcpy of one frame in the same run. The window and the audio device are
// left out (presenting is the conversion into a surface-sized buffer); everything else is
// the reader's own code: the data file, the configuration, LoadAll, articles and pages.
//   start-up: data file, vork.cfg, LoadAll and the first title frame (splash pause 0)
//   menu to viewer: the first article of the first topic loaded, its first page composed,
//                   the first frame of its fade-in
//   page turn: the next page composed and the first frame of its cross-fade
//   long articles: loading an article of 100 text screens (AUA articles stop at 50 pages,
//                  so the other one has 50 full pages) and showing its first page
// The outro frame is measured in bench_scene beside its own frame memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/app_state.h"
#include "core/config.h"
#include "data/image.h"
#include "data/vfile.h"
#include "display/pixels.h"
#include "platform/system.h"
#include "scratch.h"
#include "screens/article_doc.h"
#include "screens/clock.h"
#include "screens/menu.h"
#include "screens/viewer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPixels = 640 * 480;

// A private copy of the demo issue whose vork.cfg has the splash pause 0, and two long
// articles beside it.
struct Issue {
    bool ready = false;
    std::vector<unsigned char> surface = std::vector<unsigned char>(kPixels * 4);

    Issue() {
        const fs::path dir = vtest::MakeScratchFolder("vork-bench", "budget");
        std::error_code ec;
        fs::copy(VORK_DEMO_ISSUE, dir, fs::copy_options::recursive, ec);
        if (ec) return;
        std::ifstream in(dir / "vork.cfg");
        std::string cfg, line;
        while (std::getline(in, line))
            cfg += (line.rfind("!splash pause", 0) == 0 ? "!splash pause 0" : line) + "\n";
        in.close();
        std::ofstream(dir / "vork.cfg") << cfg;
        std::ofstream article(dir / "fifty.aua");
        for (int p = 0; p < 50; ++p) {
            if (p) article << "<newpage>";
            article << "<b>Page " << p + 1 << "</b><br>";
            for (int w = 0; w < 120; ++w) article << (w % 9 ? "words " : "<i>of the page</i> ");
            article << "<br>";
        }
        article.close();
        std::string screens;
        for (int p = 0; p < 100; ++p)
            for (int cell = 0; cell < 2000; ++cell)
                screens += {static_cast<char>('A' + (p + cell) % 26), '\x07'};
        std::ofstream(dir / "hundred.txt", std::ios::binary) << screens;
        fs::current_path(dir);
        SetConvertDepth(32);
        ready = true;
    }

    // The start-up steps up to the first title frame; 1 when every one succeeded.
    int StartUp() {
        SetDataFile("data\\vork.dat");
        if (!DataFileFound() || !ReadConfig() || !LoadAll()) return 0;
        ImagePtr title = LoadImage(g_settings.titleFile);
        if (!title || title->width != 640 || title->height != 480) return 0;
        uint32_t* screen = g_app.screenBuf.data();
        uint32_t* work = g_app.workBuf.data();
        DrawMenuBackground(screen);
        DrawMenu(screen, 0);
        DrawClock(screen, 640, 480, g_settings.clockX, g_settings.clockY);
        std::fill(g_app.workBuf.begin(), g_app.workBuf.end(), 0u);
        CrossFadeBuffers(work, title->pixels.data(), 255, kPixels);
        Present(work);
        return 1;
    }

    void Present(const uint32_t* frame) { ConvertPixels(surface.data(), frame, kPixels); }

    // The viewer's first frame of a page: composed into pageBuf, then one cross-fade step
    // over what the screen showed.
    void ShowPage(const char* topic, int article, ArticleDoc* doc) {
        ComposeViewerPage(g_app.pageBuf.data(), topic, article, doc);
        std::memcpy(g_app.workBuf.data(), g_app.pageBuf.data(), kPixels * 4);
        CrossFadeBuffers(g_app.workBuf.data(), g_app.screenBuf.data(), 16, kPixels);
        Present(g_app.workBuf.data());
    }
};

Issue& TheIssue() {
    static Issue issue;
    return issue;
}

// The first article of the first topic, as the menu opens it.
struct FirstTopic {
    const char* topic = nullptr;
    const char* file = nullptr;
};
FirstTopic FindFirstTopic() {
    FirstTopic t;
    if (g_menu.topicCount < 1) return t;
    t.topic = g_config.lines[TopicLine(0)].key;
    if (ArticleCount(t.topic) < 1) return t;
    t.file = g_config.lines[ArticleLine(0, t.topic)].key;
    return t;
}

bool Loaded(benchmark::State& state) {
    Issue& issue = TheIssue();
    static int started = issue.ready && issue.StartUp();
    if (!started) state.SkipWithError("the demo issue did not start (build the demo-issue target)");
    return started;
}

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(kPixels, 0x123456), to(kPixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPixels * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

void BM_StartUpToTitleFrame(benchmark::State& state) {
    Issue& issue = TheIssue();
    if (!issue.ready) {
        state.SkipWithError("no copy of the demo issue");
        return;
    }
    for (auto _ : state) {
        if (!issue.StartUp()) {
            state.SkipWithError("start-up failed");
            break;
        }
        state.PauseTiming();
        FreeAll();
        state.ResumeTiming();
    }
    issue.StartUp();  // leaves the program loaded for the benchmarks below
}
BENCHMARK(BM_StartUpToTitleFrame)->Unit(benchmark::kMillisecond);

void BM_MenuToViewer(benchmark::State& state) {
    if (!Loaded(state)) return;
    FirstTopic t = FindFirstTopic();
    if (!t.file) return state.SkipWithError("no article in the first topic");
    for (auto _ : state) {
        ArticleDoc doc;
        if (!LoadArticle(t.file, &doc)) {
            state.SkipWithError("the article did not load");
            break;
        }
        TheIssue().ShowPage(t.topic, 0, &doc);
        FreeArticle(&doc);
    }
}
BENCHMARK(BM_MenuToViewer)->Unit(benchmark::kMillisecond);

void BM_PageTurn(benchmark::State& state) {
    if (!Loaded(state)) return;
    FirstTopic t = FindFirstTopic();
    ArticleDoc doc;
    if (!t.file || !LoadArticle(t.file, &doc)) return state.SkipWithError("the article did not load");
    for (auto _ : state) {
        doc.page = (doc.page + 1) % doc.pageCount;
        TheIssue().ShowPage(t.topic, 0, &doc);
    }
    state.counters["pages"] = doc.pageCount;
    FreeArticle(&doc);
}
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMillisecond);

// Argument 0: the 100 text screens, 1: the 50-page AUA article.
void BM_OpenLongArticle(benchmark::State& state) {
    if (!Loaded(state)) return;
    FirstTopic t = FindFirstTopic();
    if (!t.topic) return state.SkipWithError("no topic");
    const char* name = state.range(0) == 0 ? "hundred.txt" : "fifty.aua";
    int pages = 0;
    for (auto _ : state) {
        ArticleDoc doc;
        if (!LoadArticle(name, &doc)) {
            state.SkipWithError("the article did not load");
            break;
        }
        pages = doc.pageCount;
        TheIssue().ShowPage(t.topic, 0, &doc);
        FreeArticle(&doc);
    }
    state.SetLabel(name);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenLongArticle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
