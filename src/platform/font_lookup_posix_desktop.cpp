// System faces on Linux and the BSDs: fontconfig finds the family and style that a file
// name stands for, or its usual substitute.
#include <fontconfig/fontconfig.h>

#include <string>

#include "platform/font_lookup.h"
#include "platform/font_names.h"

int FindSystemFontFile(const char* fileName, char* path, int pathSize) {
    if (!fileName || !*fileName) return 0;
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
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    int found = 0;
    if (match) {
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
            std::string chosen = reinterpret_cast<const char*>(file);
            if (FontFileIsRegular(chosen)) found = CopyFontPath(chosen, path, pathSize);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}
