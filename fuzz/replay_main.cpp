// Feeds every file of the given folders (or the given files) once to the fuzz target,
// so that the corpus and its regression inputs run without libFuzzer. An input that takes
// longer than the time limit (VORK_REPLAY_SECONDS, default 30: the fuzzer's own limit is
// 10, and sanitizers and Wine are slower) ends the replay with its name, as a hang.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Waits beside the replay; ends the process when one input runs past its deadline.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void Start(const fs::path& input) {
        std::lock_guard<std::mutex> hold(lock_);
        input_ = input.string();
        deadline_ = Clock::now() + limit_;
        running_ = true;
        wake_.notify_one();
    }
    void Stop() {
        std::lock_guard<std::mutex> hold(lock_);
        running_ = false;
    }

  private:
    void Watch() {
        std::unique_lock<std::mutex> hold(lock_);
        while (!done_) {
            if (!running_) {
                wake_.wait(hold);
                continue;
            }
            if (Clock::now() < deadline_) {
                wake_.wait_until(hold, deadline_);
                continue;
            }
            std::fprintf(stderr, "replay: %s ran longer than %lld s: it hangs\n", input_.c_str(),
                         static_cast<long long>(limit_.count()));
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    std::chrono::seconds limit_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::string input_;
    Clock::time_point deadline_;
    bool running_ = false;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest is set up
};

std::chrono::seconds TimeLimit() {
    const char* text = std::getenv("VORK_REPLAY_SECONDS");
    long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 30);
}

bool RunFile(const fs::path& path, Watchdog& watchdog) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.string().c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    watchdog.Start(path);
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    watchdog.Stop();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
        return 2;
    }
    // Collect absolute paths first: targets may change the working folder.
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path arg = fs::absolute(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.push_back(arg);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    Watchdog watchdog(TimeLimit());
    for (const auto& f : files)
        if (!RunFile(f, watchdog)) return 1;
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
