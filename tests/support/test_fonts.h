// The fonts of the tests, benchmarks and fuzz targets: the system's DejaVu faces (which
// scripts/install-deps installs) copied under the file names the reader asks for, so that
// text is set the same whatever other fonts the machine has.
#pragma once

#include <filesystem>

namespace vtest {

inline constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu";

struct TestFont {
    const char* face;  // file in kDejaVuFolder
    const char* name;  // the name the reader looks for
};
inline constexpr TestFont kTestFonts[] = {
    {"DejaVuSans.ttf", "verdana.ttf"},          {"DejaVuSans-Bold.ttf", "verdanab.ttf"},
    {"DejaVuSans-Oblique.ttf", "verdanai.ttf"}, {"DejaVuSans-BoldOblique.ttf", "verdanaz.ttf"},
    {"DejaVuSansMono.ttf", "cour.ttf"},
};

// The path of a DejaVu face, e.g. DejaVuFace("DejaVuSans.ttf").
inline std::filesystem::path DejaVuFace(const char* face) {
    return std::filesystem::path(kDejaVuFolder) / face;
}

// Copies every face of kTestFonts into folder (made when missing) under its reader's name,
// over what is there. Throws std::filesystem::filesystem_error when a face is missing.
inline void CopyTestFonts(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const TestFont& font : kTestFonts)
        std::filesystem::copy_file(DejaVuFace(font.face), folder / font.name,
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace vtest
