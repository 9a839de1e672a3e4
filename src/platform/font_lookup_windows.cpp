// System faces on Windows: the fonts folder under the Windows directory.
#include <cstdio>

#include "platform/font_lookup.h"
#include "platform/system.h"

int FindSystemFontFile(const char* fileName, char* path, int pathSize) {
    if (!fileName || !*fileName) return 0;
    // Every program that draws text finds the fonts folder, not only the reader's start-up.
    const char* windowsDir = WindowsDirectory();
    if (!*windowsDir) return 0;
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, "%s\\fonts\\%s", windowsDir, fileName);
    return FindFontFile(buffer, path, pathSize);
}
