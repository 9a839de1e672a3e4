// System services on Windows: UTF-8 words from the wide command line, the Windows
// directory, and the console of the program that started us.
// windows.h first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <direct.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cstring>

#include "platform/system.h"
#include "platform/wide_text.h"

const char* WindowsDirectory() {
    // The same 1000 bytes start-up has always kept it in; a longer one is left empty.
    static char stored[1000];
    static bool looked = false;
    if (looked) return stored;
    looked = true;
    wchar_t wide[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryW(wide, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return stored;
    std::string text = Utf8FromWide(wide);
    if (text.size() < sizeof stored) std::memcpy(stored, text.c_str(), text.size() + 1);
    return stored;
}

int ChangeDirectory(const char* path) {
    if (!path || !*path) return 0;
    return _wchdir(WideFromUtf8(path).c_str()) == 0;
}

void AttachCallerConsole() {
    // A window program has no console of its own; when started from one, its words
    // (--help, --version, messages) go there. Redirected output is left as it is.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (!err || err == INVALID_HANDLE_VALUE || GetFileType(err) == FILE_TYPE_UNKNOWN)
        std::freopen("CONOUT$", "w", stderr);
}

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

ProgramArguments::ProgramArguments(int argc, char** argv) {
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
    Publish();
}

void ConcealProgramArgument(int index, size_t from) {
    ProgramArguments* program = ProgramArguments::current_;
    if (!program || index < 0 || index >= program->argc()) return;
    if (static_cast<size_t>(index) >= program->spans_.size()) return;
    // The quotes and backslashes stay, so that the line still splits into the same words.
    wchar_t* line = GetCommandLineW();
    auto [begin, end] = program->spans_[static_cast<size_t>(index)];
    size_t seen = 0;
    for (size_t i = begin; i < end; ++i) {
        if (line[i] == L'"' || line[i] == L'\\') continue;
        if (seen++ >= from) line[i] = L'x';
    }
}

const char* ManualReference() {
    return "README.txt beside vork.exe";
}

const char* DefaultSaveFolderShown() {
    return "Documents\\Vork";
}
