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
#else
    for (int i = 0; i < argc; i++) words_.emplace_back(argv[i] ? argv[i] : "");
#endif
    for (std::string& w : words_) pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
}
