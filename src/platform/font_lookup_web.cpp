// System faces in the browser: the page carries the standard faces of the families issues
// name (standard_faces.txt) and, for other names, the faces fontconfig chose on the
// building machine with their table; it fetches a face when the reader first asks for it.
#include <fstream>
#include <string>

#include "platform/font_lookup.h"
#include "platform/font_names.h"
#include "platform/web_page_contract.h"

namespace {

// Where the page puts the reader's fonts. It brings only their table at first.
constexpr const char* kPageFontFolder = "/fonts";

int PageFontFile(const std::string& name, char* path, int pathSize) {
    if (name.empty() || name.find('/') != std::string::npos) return 0;
    std::string file = std::string(kPageFontFolder) + "/" + name;
    if (!FontFileIsRegular(file) && !PageFetchFont(name.c_str(), file.c_str())) return 0;
    return FontFileIsRegular(file) && CopyFontPath(file, path, pathSize);
}

}  // namespace

int FindSystemFontFile(const char* fileName, char* path, int pathSize) {
    if (!fileName || !*fileName) return 0;
    FontRequest request = RequestForFileName(fileName);
    if (const StandardFace* face = StandardFaceFor(request)) return PageFontFile(face->file, path, pathSize);
    // The table has "family;bold;italic;file" lines, a family of "*" for any other name.
    std::ifstream table(std::string(kPageFontFolder) + "/fonts.txt");
    std::string line, fallback;
    while (std::getline(table, line)) {
        size_t a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
        bool bold = line.compare(a + 1, b - a - 1, "1") == 0;
        bool italic = line.compare(b + 1, c - b - 1, "1") == 0;
        if (bold != request.bold || italic != request.italic) continue;
        std::string name = line.substr(c + 1);
        std::string family = line.substr(0, a);
        if (FontNameEqualNoCase(family, request.family)) return PageFontFile(name, path, pathSize);
        if (family == "*") fallback = name;
    }
    return !fallback.empty() && PageFontFile(fallback, path, pathSize);
}
