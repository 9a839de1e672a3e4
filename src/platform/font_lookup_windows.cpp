// System faces on Windows: the fonts folder under the Windows directory.
#include <cstdio>
#include <set>
#include <string>

#include "platform/font_lookup.h"
#include "platform/font_names.h"
#include "platform/system.h"

int FindSystemFontFile(const char* fileName, char* path, int pathSize) {
    if (!fileName || !*fileName) return 0;
    // Every program that draws text finds the fonts folder, not only the reader's start-up.
    const char* windowsDir = WindowsDirectory();
    if (!*windowsDir) return 0;
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, "%s\\fonts\\%s", windowsDir, fileName);
    if (FindFontFile(buffer, path, pathSize)) return 1;
    // A Windows without the face (some editions leave Verdana or Courier New out): a face
    // it has stands in, said once, since lines may then break where the did not.
    const char* const* substitutes = WindowsFontSubstitutes(fileName);
    for (int i = 0; substitutes && substitutes[i]; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s\\fonts\\%s", windowsDir, substitutes[i]);
        if (!FindFontFile(buffer, path, pathSize)) continue;
        static std::set<std::string> told;
        if (told.insert(fileName).second)
            std::fprintf(stderr,
                         "vork: %s is not in %s\\fonts; %s stands in for it, so lines may break elsewhere\n",
                         fileName, windowsDir, substitutes[i]);
        return 1;
    }
    return 0;
}
