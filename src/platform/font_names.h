// What the font lookups of every platform share: file names compared as Windows does,
// results copied out within their buffer, the family and style a file name stands for,
// and the free faces that stand in for the Windows ones. Included only inside src/platform/.
#pragma once

#include <filesystem>
#include <string>

// ASCII letters compared without case, as Windows compares file names.
bool FontNameEqualNoCase(const std::string& a, const std::string& b);
// 1 when p names a regular file (links followed); never throws.
bool FontFileIsRegular(const std::filesystem::path& p);
// Copies s into path with its end; 0 when it does not fit into pathSize bytes.
int CopyFontPath(const std::string& s, char* path, int pathSize);

// Family and style that a font file name stands for: the well-known Windows file names
// first, then the family + style letter form the text engine builds ("arialB.TTF").
struct FontRequest {
    std::string family;
    bool bold = false;
    bool italic = false;
};
FontRequest RequestForFileName(const char* fileName);

// A free face that stands in for a Windows face issues name (standard_faces.txt).
struct StandardFace {
    const char* family;  // the Windows family, "Courier New"
    bool bold, italic;
    const char* file;        // "LiberationMono-Regular.ttf"
    const char* folder;      // where Debian puts it, under /usr/share/fonts
    const char* package;     // the Debian package that has it
    const char* faceFamily;  // the face's own family name, "Liberation Mono"
};
// The standard face of the request's family and style; null for families without one.
const StandardFace* StandardFaceFor(const FontRequest& request);

// Faces most Windows installations have that can stand in for a missing one the issue names
// (by file name: "verdana.ttf" gives Tahoma, Segoe UI, Arial, then DejaVu Sans if installed),
// best first; the list ends with a null. Null when the file name has no such list.
const char* const* WindowsFontSubstitutes(const char* fileName);
