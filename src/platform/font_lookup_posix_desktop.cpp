// System faces on Linux and the BSDs. A Windows face installed under its own family name is
// taken, as the issue was made with it; else the families issues name get their standard
// free face (standard_faces.txt), from its Debian folder or wherever fontconfig knows it,
// so that the lines are the same on every machine; only other names go to fontconfig's
// choice of the family or its usual substitute.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "platform/font_lookup.h"
#include "platform/font_names.h"

namespace {

constexpr const char* kSystemFontFolder = "/usr/share/fonts";

// fontconfig's configuration is loaded once and released when the program ends.
bool FontconfigReady() {
    struct FontconfigHolder {
        bool ready = FcInit() != 0;
        ~FontconfigHolder() {
            if (ready) FcFini();
        }
    };
    static FontconfigHolder fontconfig;
    return fontconfig.ready;
}

// An outline face whose own family is exactly family, in the style asked for, with no
// substitution; when fileName is given, only a file of that name. "" when there is none.
std::string FaceOfFamily(const std::string& family, bool bold, bool italic, const char* fileName = nullptr) {
    if (!FontconfigReady()) return "";
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_WEIGHT, FC_SLANT, FC_OUTLINE, nullptr);
    std::string found;
    if (pattern && objects) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont && found.empty(); i++) {
                FcChar8* file = nullptr;
                int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
                FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
                if ((weight >= FC_WEIGHT_DEMIBOLD) != bold || (slant != FC_SLANT_ROMAN) != italic) continue;
                std::string path = reinterpret_cast<const char*>(file);
                if (fileName && std::filesystem::path(path).filename() != fileName) continue;
                if (FontFileIsRegular(path)) found = path;
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return found;
}

// The standard face's file: in Debian's folder, else where fontconfig has it.
std::string StandardFaceFile(const StandardFace& face) {
    std::string debian = std::string(kSystemFontFolder) + "/" + face.folder + "/" + face.file;
    if (FontFileIsRegular(debian)) return debian;
    return FaceOfFamily(face.faceFamily, face.bold, face.italic, face.file);
}

// Said once per face: the lines of such text then break otherwise than on other machines.
void NoteMissingStandardFace(const StandardFace& face) {
    static std::set<std::string> told;
    if (!told.insert(face.file).second) return;
    std::fprintf(stderr,
                 "vork: %s, which stands for %s, is not installed (Debian package %s); fontconfig's choice "
                 "takes its place\n",
                 face.file, face.family, face.package);
}

// fontconfig's best face for the family and style, a substitute when the family is missing.
std::string FontconfigChoice(const FontRequest& request) {
    if (!FontconfigReady()) return "";
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return "";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string chosen;
    if (match) {
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
            FontFileIsRegular(reinterpret_cast<const char*>(file)))
            chosen = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return chosen;
}

}  // namespace

int FindSystemFontFile(const char* fileName, char* path, int pathSize) {
    if (!fileName || !*fileName) return 0;
    FontRequest request = RequestForFileName(fileName);
    if (const StandardFace* face = StandardFaceFor(request)) {
        std::string file = FaceOfFamily(request.family, request.bold, request.italic);
        if (file.empty()) file = StandardFaceFile(*face);
        if (!file.empty()) return CopyFontPath(file, path, pathSize);
        NoteMissingStandardFace(*face);
    }
    std::string chosen = FontconfigChoice(request);
    return !chosen.empty() && CopyFontPath(chosen, path, pathSize);
}
