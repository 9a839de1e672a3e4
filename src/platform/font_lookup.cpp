/*
 * Turns a font name into the path of an existing regular file, by one of two routes. FindFontFile
 * treats the name as a path and matches it against the disk part by part. FindSystemFontFile
 * treats it as a Windows font file name: on Windows it builds a path in the fonts folder and hands
 * that to FindFontFile; elsewhere RequestForFileName reduces it to family, bold and italic, which
 * a table (in the browser) or fontconfig answers. Both routes end in CopyOut, so the caller's
 * buffer is written only on success.
 */
#include "platform/font_lookup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/system.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <fstream>
#elif !defined(_WIN32)
#include <fontconfig/fontconfig.h>
#endif

namespace fs = std::filesystem;

#if defined(__EMSCRIPTEN__)
// Where the page puts the reader's fonts. It brings only their table at first; a face is
// fetched when the reader first asks for it (the reader waits meanwhile).
constexpr const char* kPageFontFolder = "/fonts";

// The C++ side is suspended until the page's promise settles, so the call looks synchronous to its
// callers. A page without the hook gives 0, which counts as not fetched.
EM_ASYNC_JS(int, PageFetchFont, (const char* name, const char* path), {
    return Module.vorkFetchFont ? await Module.vorkFetchFont(UTF8ToString(name), UTF8ToString(path)) : 0;
});
#endif

namespace {

// Folds only A to Z, byte by byte and without the locale. The bytes of accented UTF-8 letters have
// to match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The terminating null needs a place too: a path of 9 bytes fits a pathSize of 10 but not one of
// 9. A path that does not fit gives 0, not a shortened name.
int CopyOut(const std::string& s, char* path, int pathSize) {
    if (pathSize <= 0 || static_cast<int>(s.size()) >= pathSize) return 0;
    std::memcpy(path, s.c_str(), s.size() + 1);
    return 1;
}

#ifndef _WIN32
// Family and style that a font file name stands for: the well-known Windows file names
// first, then the family + style letter form the text engine builds ("arialB.TTF").
struct FontRequest {
    std::string family;
    bool bold = false;
    bool italic = false;
};

// The table is searched before any style letter is looked at, so "verdanab.ttf" gives Verdana bold
// from its entry. "arialB.TTF" has no entry: its B is dropped, which leaves the family "arial" in
// bold.
FontRequest RequestForFileName(const char* fileName) {
    struct Known {
        const char* stem;
        const char* family;
        bool bold, italic;
    };
    static const Known known[] = {
        {"cour", "Courier New", false, false},      {"courbd", "Courier New", true, false},
        {"couri", "Courier New", false, true},      {"courbi", "Courier New", true, true},
        {"verdana", "Verdana", false, false},       {"verdanab", "Verdana", true, false},
        {"verdanai", "Verdana", false, true},       {"verdanaz", "Verdana", true, true},
        {"arial", "Arial", false, false},           {"arialbd", "Arial", true, false},
        {"ariali", "Arial", false, true},           {"arialbi", "Arial", true, true},
        {"times", "Times New Roman", false, false}, {"timesbd", "Times New Roman", true, false},
        {"timesi", "Times New Roman", false, true}, {"timesbi", "Times New Roman", true, true},
        {"tahoma", "Tahoma", false, false},         {"tahomabd", "Tahoma", true, false},
        {"georgia", "Georgia", false, false},       {"georgiab", "Georgia", true, false},
        {"georgiai", "Georgia", false, true},       {"georgiaz", "Georgia", true, true},
    };
    std::string stem = fs::path(fileName).filename().string();
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    for (const Known& k : known) {
        if (EqualNoCase(stem, k.stem)) return {k.family, k.bold, k.italic};
    }
    FontRequest r;
    if (stem.size() > 1) {
        // Only capitals count as style letters, so a name such as "calibri" keeps its last letter.
        // The length test keeps a one-letter stem from becoming an empty family.
        char last = stem.back();
        if (last == 'Z') r.bold = r.italic = true;
        if (last == 'B') r.bold = true;
        if (last == 'I') r.italic = true;
        if (r.bold || r.italic) stem.pop_back();
    }
    r.family = stem;
    return r;
}
#endif

#if defined(__EMSCRIPTEN__)
int PageFontFile(const std::string& name, char* path, int pathSize) {
    if (name.empty() || name.find('/') != std::string::npos) return 0;
    std::string file = std::string(kPageFontFolder) + "/" + name;
    if (!IsRegularFile(file) && !PageFetchFont(name.c_str(), file.c_str())) return 0;
    // Looked for again after a fetch, since the hook's answer alone does not show that the file is
    // there.
    return IsRegularFile(file) && CopyOut(file, path, pathSize);
}
#endif

}  // namespace

int FindFontFile(const char* name, char* path, int pathSize) {
    if (!name || !*name) return 0;
    std::string text = name;
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    fs::path wanted = PathFromUtf8(text);
    if (IsRegularFile(wanted)) return CopyOut(PathToUtf8(wanted), path, pathSize);

    // Walk the path part by part, matching each against the folder's entries.
    fs::path current = wanted.is_absolute() ? wanted.root_path() : fs::path(".");
    // Stays true when the name has no usable part, as with "/" or ".", and then nothing is found.
    bool first = true;
    for (const fs::path& part : wanted.relative_path()) {
        std::string want = PathToUtf8(part);
        if (want.empty() || want == ".") continue;
        fs::path next;
        std::error_code ec;
        // An entry spelled exactly as asked wins; the folder is listed only when there is none.
        // The choice is final for this part: the walk does not come back to try another spelling.
        if (fs::exists(current / part, ec)) {
            next = current / part;
        } else {
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
                if (EqualNoCase(PathToUtf8(it->path().filename()), want)) {
                    next = it->path();
                    break;
                }
            }
        }
        if (next.empty()) return 0;
        current = next;
        first = false;
    }
    if (first || !IsRegularFile(current)) return 0;
    std::string result = PathToUtf8(current);
    // The walk of a relative name starts at ".", so "Fonts\A.TTF" found as ./fonts/a.ttf is
    // returned as fonts/a.ttf.
    if (!wanted.is_absolute() && result.rfind("./", 0) == 0) result.erase(0, 2);
    return CopyOut(result, path, pathSize);
}

int FindSystemFontFile(const char* windowsDir, const char* fileName, char* path, int pathSize) {
    if (!fileName || !*fileName) return 0;
#ifdef _WIN32
    // Every program that draws text finds the fonts folder, not only the reader's start-up.
    char system[1024];
    if (!windowsDir || !*windowsDir) {
        SystemDirectory(system, sizeof system);
        windowsDir = system;
    }
    if (!*windowsDir) return 0;
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, "%s\\fonts\\%s", windowsDir, fileName);
    return FindFontFile(buffer, path, pathSize);
#elif defined(__EMSCRIPTEN__)
    (void)windowsDir;
    // The page carries the faces fontconfig chose on the building machine, with their
    // table: "family;bold;italic;file" lines, a family of "*" for any other name.
    FontRequest request = RequestForFileName(fileName);
    std::ifstream table(std::string(kPageFontFolder) + "/fonts.txt");
    std::string line, fallback;
    while (std::getline(table, line)) {
        size_t a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
        // npos + 1 wraps to 0, so after a missing separator the next search can hit an earlier
        // one; all three are tested before they are used. "Verdana;1;0;verdanab.ttf" gives 7, 9
        // and 11.
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
        bool bold = line.compare(a + 1, b - a - 1, "1") == 0;
        bool italic = line.compare(b + 1, c - b - 1, "1") == 0;
        if (bold != request.bold || italic != request.italic) continue;
        std::string name = line.substr(c + 1);
        std::string family = line.substr(0, a);
        // A family match ends the search even when its file cannot be had. A "*" line has to agree
        // in style too, and the last such line is the one kept.
        if (EqualNoCase(family, request.family)) return PageFontFile(name, path, pathSize);
        if (family == "*") fallback = name;
    }
    return !fallback.empty() && PageFontFile(fallback, path, pathSize);
#else
    (void)windowsDir;
    // fontconfig's configuration is loaded once and released when the program ends.
    struct FontconfigHolder {
        bool ready = FcInit() != 0;
        ~FontconfigHolder() {
            if (ready) FcFini();
        }
    };
    static FontconfigHolder fontconfig;
    if (!fontconfig.ready) return 0;
    FontRequest request = RequestForFileName(fileName);
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return 0;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Both substitutions have to run before FcFontMatch: the first applies the configured aliases
    // and rules, the second fills in what the pattern still leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    int found = 0;
    if (match) {
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        // In the pattern, scalable was only a preference; the best match may still be a bitmap
        // font, so it is tested here.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
            // The file name belongs to match, so it is copied before that pattern is destroyed.
            std::string chosen = reinterpret_cast<const char*>(file);
            if (IsRegularFile(chosen)) found = CopyOut(chosen, path, pathSize);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
#endif
}
