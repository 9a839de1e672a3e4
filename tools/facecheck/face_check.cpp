// vork-face-check FILE...: opens every font file with the reader's own text engine and
// writes a word with it, as an article would. The browser bundle's build runs it under
// node on every face the bundle carries, so that a face that the browser build's FreeType
// cannot open (a CFF one, once) stops the build instead of the reader in the browser.
// Exit code 0 when every face draws.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "text/font.h"

namespace {

std::vector<std::string> g_reports;
void Collect(const char*, const char* message) {
    g_reports.push_back(message);
}

// Why the face cannot serve the reader; "" when it draws. The engine finds faces by family
// and ".TTF", so the face is drawn from a copy of that name beside it.
std::string Problem(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return "is not there";
    const std::filesystem::path copy = file.parent_path() / ".vork-face-check.ttf";
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return "cannot be copied beside itself: " + error.message();
    g_reports.clear();
    std::vector<uint32_t> pixels(200 * 60, 0);
    std::string problem;
    if (!InitTextEngine()) {
        problem = "finds no text engine";
    } else {
        ResetText(pixels.data(), 200, 60);
        SetTextSize(20);
        const std::string family = (copy.parent_path() / copy.stem()).string();
        if (SelectFont(family.c_str(), 0, 0, 0)) Write("Ag", 10, 40);
        bool ink = false;
        for (uint32_t p : pixels) ink |= p != 0;
        if (!g_reports.empty())
            problem = g_reports[0];
        else if (!ink)
            problem = "draws nothing";
        DoneTextEngine();
    }
    std::filesystem::remove(copy, error);
    return problem;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vork-face-check FILE...\n");
        return 2;
    }
    SetTextErrorSink(Collect);
    int failed = 0;
    for (int i = 1; i < argc; i++) {
        std::string problem = Problem(argv[i]);
        if (problem.empty()) continue;
        std::fprintf(stderr, "vork-face-check: %s: %s\n", argv[i], problem.c_str());
        failed++;
    }
    if (!failed) std::printf("vork-face-check: the %d face(s) draw\n", argc - 1);
    return failed ? 1 : 0;
}
