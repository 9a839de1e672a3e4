#include "platform/system.h"

#include <cstdio>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

void SystemDirectory(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
#if defined(_WIN32)
    UINT n = GetWindowsDirectoryA(buffer, static_cast<UINT>(size));
    if (n == 0 || n >= static_cast<UINT>(size)) buffer[0] = 0;
#endif
}

int ChangeDirectory(const char* path) {
    if (!path || !*path) return 0;
#if defined(_WIN32)
    return _chdir(path) == 0;
#else
    return chdir(path) == 0;
#endif
}

void HostYield() {
#if defined(__EMSCRIPTEN__)
    emscripten_sleep(0);
#endif
}
