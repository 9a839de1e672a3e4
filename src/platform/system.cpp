#include "platform/system.h"

#include <cstdio>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#if defined(_WIN32)
// windows.h first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <direct.h>
#include <shellapi.h>
// clang-format on
#include "platform/wide_text.h"
#else
#include <unistd.h>
#endif

void SystemDirectory(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
#if defined(_WIN32)
    wchar_t wide[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryW(wide, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return;
    std::string text = Utf8FromWide(wide);
    if (static_cast<int>(text.size()) < size) std::memcpy(buffer, text.c_str(), text.size() + 1);
#endif
}

int ChangeDirectory(const char* path) {
    if (!path || !*path) return 0;
#if defined(_WIN32)
    return _wchdir(WideFromUtf8(path).c_str()) == 0;
#else
    return chdir(path) == 0;
#endif
}

void HostYield() {
#if defined(__EMSCRIPTEN__)
    emscripten_sleep(0);
#endif
}

int EndProgram(int status) {
#if defined(__EMSCRIPTEN__)
    // Once main has yielded, its return goes nowhere: only an exit tells the page. The
    // forced one ends the runtime even while a pending callback would keep it alive.
    emscripten_force_exit(status);
#endif
    return status;
}

void AttachCallerConsole() {
#if defined(_WIN32)
    // A window program has no console of its own; when started from one, its words
    // (--help, --version, messages) go there. Redirected output is left as it is.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (!err || err == INVALID_HANDLE_VALUE || GetFileType(err) == FILE_TYPE_UNKNOWN)
        std::freopen("CONOUT$", "w", stderr);
#endif
}

namespace {

ProgramArguments* g_program = nullptr;

}  // namespace

#if defined(_WIN32)
// The first word is a quoted text or runs to a space. A later one runs to a space outside
// quotes; a quote after an even run of backslashes opens or closes the quotes, and in a run
// of quotes every third one is a plain quote that leaves them closed.
std::vector<std::pair<size_t, size_t>> CommandLineWordSpans(const wchar_t* line) {
    std::vector<std::pair<size_t, size_t>> spans;
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    size_t i = 0;
    if (line[0] == L'"') {
        for (i = 1; line[i] && line[i] != L'"'; ++i) {
        }
        if (line[i]) ++i;
    } else {
        while (line[i] && !blank(line[i])) ++i;
    }
    spans.emplace_back(0, i);
    for (;;) {
        while (blank(line[i])) ++i;
        if (!line[i]) return spans;
        const size_t begin = i;
        int quotes = 0;  // 1 while inside quotes
        size_t backslashes = 0;
        while (line[i] && (quotes || !blank(line[i]))) {
            if (line[i] == L'\\') {
                ++backslashes;
                ++i;
                continue;
            }
            if (line[i] == L'"') {
                if (backslashes % 2 == 0) ++quotes;
                for (++i; line[i] == L'"'; ++i)
                    if (++quotes == 3) quotes = 0;
                if (quotes == 2) quotes = 0;
            } else {
                ++i;
            }
            backslashes = 0;
        }
        spans.emplace_back(begin, i);
    }
}
#endif

ProgramArguments::ProgramArguments(int argc, char** argv) {
#if defined(_WIN32)
    // The narrow argv is in the ANSI code page; the wide command line holds every name.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; i++) words_.push_back(Utf8FromWide(wide[i]));
        LocalFree(wide);
    }
    spans_ = CommandLineWordSpans(GetCommandLineW());
    if (spans_.size() != words_.size()) spans_.clear();  // a split we do not follow: touch nothing
#else
    for (int i = 0; i < argc; i++) words_.emplace_back(argv[i] ? argv[i] : "");
    systemArgv_ = argv;
#endif
    for (std::string& w : words_) pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
    g_program = this;
}

ProgramArguments::~ProgramArguments() {
    if (g_program == this) g_program = nullptr;
}

void ConcealProgramArgument(int index, size_t from) {
    if (!g_program || index < 0 || index >= g_program->argc()) return;
#if defined(_WIN32)
    if (static_cast<size_t>(index) >= g_program->spans_.size()) return;
    // The quotes and backslashes stay, so that the line still splits into the same words.
    wchar_t* line = GetCommandLineW();
    auto [begin, end] = g_program->spans_[static_cast<size_t>(index)];
    size_t seen = 0;
    for (size_t i = begin; i < end; ++i) {
        if (line[i] == L'"' || line[i] == L'\\') continue;
        if (seen++ >= from) line[i] = L'x';
    }
#else
    char* word = g_program->systemArgv_ ? g_program->systemArgv_[index] : nullptr;
    if (!word) return;
    const size_t length = std::strlen(word);
    if (from < length) std::memset(word + from, 'x', length - from);
#endif
}
