// The text engine for fuzz targets: DejaVu fonts under the names the program asks for,
// copied into the scratch folder's "data" folder, the engine started once, and its
// reports swallowed instead of shown.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "input_file.h"
#include "text/font.h"

namespace fuzzio {

inline void IgnoreTextReport(const char*, const char*) {}

// Call inside an InScratch.
inline void StartTextEngine() {
    static bool started = false;
    if (started) return;
    namespace fs = std::filesystem;
    const fs::path from = "/usr/share/fonts/truetype/dejavu";
    const struct {
        const char* source;
        const char* name;
    } fonts[] = {{"DejaVuSans.ttf", "verdana.ttf"},
                 {"DejaVuSans-Bold.ttf", "verdanab.ttf"},
                 {"DejaVuSans-Oblique.ttf", "verdanai.ttf"},
                 {"DejaVuSans-BoldOblique.ttf", "verdanaz.ttf"},
                 {"DejaVuSansMono.ttf", "cour.ttf"}};
    fs::create_directories("data");
    for (const auto& f : fonts)
        fs::copy_file(from / f.source, fs::path("data") / f.name, fs::copy_options::overwrite_existing);
    SetTextErrorSink(IgnoreTextReport);
    if (!InitTextEngine()) std::abort();
    started = true;
}

}  // namespace fuzzio
