// The loose-file lookup that every platform shares; each platform's system faces are in
// font_lookup_posix.cpp (fontconfig), font_lookup_windows.cpp or font_lookup_web.cpp.
#include "platform/font_lookup.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/font_names.h"

namespace fs = std::filesystem;

int FindFontFile(const char* name, char* path, int pathSize) {
    if (!name || !*name) return 0;
    std::string text = name;
    for (char& c : text) {
        // Done on POSIX too, where '\' would otherwise be part of a file name.
        if (c == '\\') c = '/';
    }
    fs::path wanted = PathFromUtf8(text);
    if (FontFileIsRegular(wanted)) return CopyFontPath(PathToUtf8(wanted), path, pathSize);

    // Walk the path part by part, matching each against the folder's entries.
    fs::path current = wanted.is_absolute() ? wanted.root_path() : fs::path(".");
    bool first = true;
    for (const fs::path& part : wanted.relative_path()) {
        std::string want = PathToUtf8(part);
        if (want.empty() || want == ".") continue;
        fs::path next;
        std::error_code ec;
        // An exact spelling wins and also carries ".." through, which no directory listing
        // contains. The choice is never undone: with both "Fonts" and "fonts" on disk, only the
        // one spelled as asked is searched. For "Fonts\ARIAL.TTF" and a disk holding only
        // fonts/Arial.ttf, both parts are found by the scan, giving "./fonts/Arial.ttf".
        if (fs::exists(current / part, ec)) {
            next = current / part;
        } else {
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
                if (FontNameEqualNoCase(PathToUtf8(it->path().filename()), want)) {
                    next = it->path();
                    break;
                }
            }
        }
        if (next.empty()) return 0;
        current = next;
        first = false;
    }
    // Still first when the name had no usable part, as with "." or "/".
    if (first || !FontFileIsRegular(current)) return 0;
    std::string result = PathToUtf8(current);
    // Takes off the "./" that the starting folder added.
    if (!wanted.is_absolute() && result.rfind("./", 0) == 0) result.erase(0, 2);
    return CopyFontPath(result, path, pathSize);
}
