/*
 * Works out which face a font file name stands for and what can replace it. RequestForFileName
 * reduces a name to family and style, the form in which StandardFaceFor searches its table.
 * WindowsFontSubstitutes skips that step and goes from the file name straight to other file names,
 * which FindSystemFontFile tries in order. These lookups share one caseless comparison. The tables
 * are static constants, so the pointers handed out stay valid and are not the caller's to free.
 */
#include "platform/font_names.h"

#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

// Only A to Z are folded, whatever the locale; other bytes, those of UTF-8 letters included, must
// match exactly. The size check comes first so that b[i] stays within b.
bool FontNameEqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

// The error_code overload turns a failed lookup into false, so a missing file and an unreadable
// folder look the same to the caller.
bool FontFileIsRegular(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The end byte needs room too: "arial.ttf" has 9 characters and fits from pathSize 10 on. On 0 the
// buffer is left untouched.
int CopyFontPath(const std::string& s, char* path, int pathSize) {
    if (pathSize <= 0 || static_cast<int>(s.size()) >= pathSize) return 0;
    std::memcpy(path, s.c_str(), s.size() + 1);
    return 1;
}

// fileName must not be null, as it goes straight into fs::path. Folder and extension are dropped
// before the lookup.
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
        if (FontNameEqualNoCase(stem, k.stem)) return {k.family, k.bold, k.italic};
    }
    // Only capitals count as style letters, so "calibri" keeps its last letter. "arialB.TTF" is no
    // known stem; it loses its B, becomes bold, and the loop below turns "arial" into "Arial". The
    // size check keeps a one-letter name whole and back() off an empty string.
    FontRequest r;
    if (stem.size() > 1) {
        char last = stem.back();
        if (last == 'Z') r.bold = r.italic = true;
        if (last == 'B') r.bold = true;
        if (last == 'I') r.italic = true;
        if (r.bold || r.italic) stem.pop_back();
    }
    r.family = stem;
    // "courB" is Courier New in bold, as "cour" is Courier New.
    for (const Known& k : known) {
        if (!k.bold && !k.italic && FontNameEqualNoCase(stem, k.stem)) r.family = k.family;
    }
    return r;
}

// Family and style must both match: a bold request never falls back to the plain face.
const StandardFace* StandardFaceFor(const FontRequest& request) {
    static const StandardFace kFaces[] = {
#include "standard_faces.inc"
    };
    for (const StandardFace& face : kFaces) {
        if (face.bold == request.bold && face.italic == request.italic &&
            FontNameEqualNoCase(face.family, request.family))
            return &face;
    }
    return nullptr;
}

// The whole name is compared, extension included, so a name with a folder in front finds nothing.
const char* const* WindowsFontSubstitutes(const char* fileName) {
    // Faces close in width and look: Tahoma and Segoe UI are Verdana's relatives.
    static const char* const kVerdana[] = {"tahoma.ttf", "segoeui.ttf", "arial.ttf", "DejaVuSans.ttf",
                                           nullptr};
    static const char* const kVerdanaBold[] = {"tahomabd.ttf", "segoeuib.ttf", "arialbd.ttf",
                                               "DejaVuSans-Bold.ttf", nullptr};
    static const char* const kVerdanaItalic[] = {"segoeuii.ttf", "ariali.ttf", "DejaVuSans-Oblique.ttf",
                                                 nullptr};
    static const char* const kVerdanaBoldItalic[] = {"segoeuiz.ttf", "arialbi.ttf",
                                                     "DejaVuSans-BoldOblique.ttf", nullptr};
    static const char* const kCourier[] = {"consola.ttf", "lucon.ttf", "DejaVuSansMono.ttf", nullptr};
    static const struct {
        const char* name;
        const char* const* substitutes;
    } kTable[] = {{"verdana.ttf", kVerdana},
                  {"verdanab.ttf", kVerdanaBold},
                  {"verdanai.ttf", kVerdanaItalic},
                  {"verdanaz.ttf", kVerdanaBoldItalic},
                  {"cour.ttf", kCourier}};
    // A null would otherwise be made into a std::string in the comparison below.
    if (!fileName) return nullptr;
    for (const auto& entry : kTable) {
        if (FontNameEqualNoCase(fileName, entry.name)) return entry.substitutes;
    }
    return nullptr;
}
