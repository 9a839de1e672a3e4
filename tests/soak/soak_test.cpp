// The whole program on the demo issue, headless on the test clock: a scripted pass through
// the menu, every article and page, saving, the hidden mode, the track keys and the volume;
// then an hour of clock time of random input (seeded); then the same pass again and the
// outro. Nothing may crash, the script must run to its end, and the heap in use after the
// second pass must be where it was after the first.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/startup.h"
#include "core/app_state.h"
#include "core/config.h"
#include "data/cr_container.h"
#include "platform/open_url.h"
#include "platform/settings_store.h"
#include "platform_seams.h"
#include "screens/menu.h"
#include "screens/viewer.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORK_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORK_SOAK_ASAN 1
#endif
#endif
#ifdef VORK_SOAK_ASAN
// From the sanitizer runtime (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kMsPerFrame = 50;
constexpr uint64_t kHourMs = 60ull * 60 * 1000;

enum : unsigned {
    kReturn = 13,
    kEscape = 27,
    kSpace = 32,
    kPageUp = 33,
    kPageDown = 34,
    kEnd = 35,
    kHome = 36,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
};

size_t HeapInUse() {
#ifdef VORK_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    // The C runtime's heap, block by block (mingw has no mallinfo).
    _HEAPINFO info{};
    size_t used = 0;
    while (_heapwalk(&info) == _HEAPOK) {
        if (info._useflag == _USEDENTRY) used += info._size;
    }
    return used;
#else
    return mallinfo2().uordblks;
#endif
}

// The last actions, shown when the program ends before the script.
std::deque<std::string> g_trace;
void Trace(const std::string& what) {
    g_trace.push_back(std::to_string(vtest::ClockNow()) + " " + what);
    if (g_trace.size() > 40) g_trace.pop_front();
}
std::string TraceText() {
    std::string text;
    for (const auto& t : g_trace) text += t + "\n";
    return text;
}

int g_opened = 0;
int RecordUrl(const char*) {
    g_opened++;
    return 1;
}

// Steps run one after another, one per frame at most; each returns how many frames to
// wait before the next. A step may put more steps right after itself.
class Script {
  public:
    using Step = std::function<int()>;
    void Then(Step s) { steps_.push_back(std::move(s)); }
    void Key(unsigned vk, int wait) {
        Then([vk, wait] {
            Trace("key " + std::to_string(vk));
            vtest::PressKey(vk);
            return wait;
        });
    }
    void Wait(int frames) {
        Then([frames] { return frames; });
    }
    // Inserts the steps built by fill right after the running step.
    void Now(const std::function<void(Script&)>& fill) {
        Script inner;
        fill(inner);
        steps_.insert(steps_.begin(), inner.steps_.begin(), inner.steps_.end());
    }
    void Tick() {
        if (wait_ > 0) {
            --wait_;
            return;
        }
        if (steps_.empty()) return;
        Step s = std::move(steps_.front());
        steps_.pop_front();
        wait_ = s();
    }
    bool Done() const { return steps_.empty(); }

  private:
    std::deque<Step> steps_;
    int wait_ = 0;
};

struct Soak {
    Script script;
    std::mt19937 rng{20261218};
    std::set<std::tuple<int, int, int>> pagesSeen;  // topic, article, page
    size_t expectedPages = 0;
    std::vector<size_t> heapAfterPass;
    int passes = 0;

    int Random(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); }

    void TypeHidden(Script& s) {
        for (unsigned letter : {'R', 'I', 'P', 'P', 'L', 'E'}) s.Key(letter, 2);
    }

    // From the menu with the first topic selected: every topic, article and page, and back.
    void Pass(bool withExtras) {
        script.Then([this, withExtras] {
            script.Now([&](Script& s) {
                for (int t = 0; t < g_menu.topicCount; ++t) {
                    s.Key(kReturn, 20);
                    const int articles = ArticleCount(g_config.lines[TopicLine(t)].key);
                    for (int a = 0; a < articles; ++a) {
                        s.Then([this, t, withExtras, a] {
                            script.Now([&](Script& in) { Article(in, t, withExtras && a == 0); });
                            return 0;
                        });
                        if (a + 1 < articles) s.Key(kDown, 15);
                    }
                    s.Key(kEscape, 20);
                    s.Key(kDown, 3);
                }
                for (int t = 0; t < g_menu.topicCount; ++t) s.Key(kUp, 2);
                s.Then([this] {
                    heapAfterPass.push_back(HeapInUse());
                    passes++;
                    return 0;
                });
            });
            return 0;
        });
    }

    // The shown article: every page, saved, and in the first article of a topic with
    // extras the hidden mode, the track keys and the volume.
    void Article(Script& s, int topic, bool extras) {
        const int pages = g_viewer.pageCount;
        expectedPages += size_t(pages);
        for (int p = 0; p < pages; ++p) {
            s.Then([this, topic] {
                pagesSeen.insert({topic, g_viewer.shownArticle, g_viewer.shownPage});
                vtest::PressKey(kRight);
                return 12;
            });
        }
        s.Key(kHome, 12);
        s.Key('S', 10);
        if (!extras) return;
        TypeHidden(s);
        s.Wait(60);
        TypeHidden(s);
        for (unsigned track : {'1', '2', '3', '1'}) s.Key(track, 100);
        for (int i = 0; i < 6; ++i) s.Key('P', 5);
        s.Key(kSpace, 20);
    }

    // Random use from the menu until the clock has gone on by an hour: a random topic,
    // random keys, pointer moves and clicks in it, then back to the menu.
    void RandomUse(Script& into, uint64_t untilMs) {
        into.Then([this, untilMs] {
            if (vtest::ClockNow() >= untilMs) return 0;
            script.Now([&](Script& s) {
                int topic = Random(0, g_menu.topicCount - 1);
                for (int i = 0; i < topic; ++i) s.Key(kDown, 2);
                s.Key(kReturn, 20);
                int actions = Random(5, 60);
                bool left = false;
                for (int i = 0; i < actions && !left; ++i) {
                    int pick = Random(0, 99);
                    int wait = Random(1, 40);
                    if (pick < 40) {
                        static const unsigned keys[] = {kLeft, kRight, kPageUp, kPageDown,
                                                        kHome, kEnd,   kUp,     kDown};
                        s.Key(keys[Random(0, 7)], wait);
                    } else if (pick < 44) {
                        s.Key(unsigned('1' + Random(0, 7)), wait);
                    } else if (pick < 47) {
                        s.Key('P', wait);
                    } else if (pick < 49) {
                        s.Key(kSpace, wait);
                    } else if (pick < 50) {
                        s.Key('S', wait);
                    } else if (pick < 51) {
                        TypeHidden(s);
                    } else if (pick < 52) {
                        // A key the viewer ignores.
                        s.Key(unsigned('A' + Random(0, 3)), wait);
                    } else if (pick < 80) {
                        int x = Random(0, 639), y = Random(0, 479);
                        s.Then([x, y, wait] {
                            Trace("move " + std::to_string(x) + "," + std::to_string(y));
                            vtest::MoveMouse(x, y);
                            return wait;
                        });
                    } else if (pick < 98) {
                        int x = Random(0, 639), y = Random(0, 479);
                        s.Then([x, y, wait] {
                            Trace("click " + std::to_string(x) + "," + std::to_string(y));
                            vtest::ClickLeft(x, y);
                            return wait;
                        });
                    } else {
                        s.Then([] {
                            Trace("right click");
                            vtest::ClickRight(320, 240);
                            return 20;
                        });
                        left = true;
                    }
                }
                if (!left) s.Key(kEscape, 20);
                s.Then([] {
                    vtest::MoveMouse(0, 0);  // off the menu, so that the keys choose
                    return 2;
                });
                for (int t = 0; t < g_menu.topicCount; ++t) s.Key(kUp, 2);
                RandomUse(s, untilMs);
            });
            return 0;
        });
    }
};

class SoakTest : public vtest::HeadlessTest {};

TEST_F(SoakTest, AnHourOfUseOnTheDemoIssue) {
    const fs::path demo = VORK_DEMO_ISSUE_DIR;
    ASSERT_TRUE(fs::exists(demo / "data" / "vork.dat")) << "build the target demo-issue";
    const fs::path saved = fs::current_path();
    const fs::path issue = vtest::MakeScratchFolder("vork-soak");
    const fs::path saveRoot = issue.string() + "-saved";
    fs::copy(demo, issue, fs::copy_options::recursive);
    ASSERT_EQ(1, WriteSettingsFile({{"Show setup", "0"}, {"bpp", "32"}, {"windowed", "1"}, {"sound", "1"}}));
    g_opened = 0;
    SetOpenUrlHandler(RecordUrl);

    Soak soak;
    soak.script.Wait(400);  // splash and title
    soak.script.Then([] {
        vtest::MoveMouse(0, 0);
        return 2;
    });
    for (int i = 0; i < 8; ++i) soak.script.Key(kUp, 2);
    soak.Pass(true);
    soak.script.Then([&soak] {
        soak.script.Now([&](Script& s) { soak.RandomUse(s, vtest::ClockNow() + kHourMs); });
        return 0;
    });
    soak.Pass(false);
    uint64_t randomStart = 0, randomEnd = 0;
    soak.script.Then([&] {
        randomEnd = vtest::ClockNow();
        return 0;
    });
    // The outro: the first key starts the fade-out, the second ends it.
    soak.script.Key(kEscape, 200);
    soak.script.Key(kSpace, 5);
    soak.script.Key(kSpace, 0);

    int rc = -1;
    {
        vtest::FrameDriver driver(kMsPerFrame, 400000);
        driver.EveryFrame([&] {
            if (!randomStart && soak.passes == 1) randomStart = vtest::ClockNow();
            soak.script.Tick();
        });
        char arg0[] = "vork", arg1[] = "--issue", arg3[] = "--save-dir";
        std::string dir = issue.string(), saves = saveRoot.string();
        char* argv[] = {arg0, arg1, dir.data(), arg3, saves.data(), nullptr};
        rc = VorkMain(5, argv);
    }
    fs::current_path(saved);
    SetOpenUrlHandler(nullptr);

    EXPECT_EQ(0, rc);
    EXPECT_TRUE(soak.script.Done()) << "the program ended before the script, after:\n" << TraceText();
    ASSERT_EQ(2, soak.passes);
    EXPECT_GE(randomEnd - randomStart, kHourMs);
    // Both passes saw every page of every article.
    EXPECT_EQ(soak.expectedPages, 2 * soak.pagesSeen.size());
    bool savedSomething = false;
    for (const auto& entry : fs::recursive_directory_iterator(saveRoot))
        savedSomething = savedSomething || entry.path().extension() == ".htm";
    EXPECT_TRUE(savedSomething);
    const long long first = static_cast<long long>(soak.heapAfterPass[0]);
    const long long second = static_cast<long long>(soak.heapAfterPass[1]);
    std::printf(
        "heap after the first pass %lld bytes, after an hour and the second pass %lld bytes; %d links "
        "opened\n",
        first, second, g_opened);
    EXPECT_LT(second - first, 1ll << 20) << "memory grew";
    CrCloseContainer();  // Windows removes no open file
    fs::remove_all(issue);
    fs::remove_all(saveRoot);
}

}  // namespace
