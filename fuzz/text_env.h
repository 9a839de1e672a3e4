// The text engine for fuzz targets: DejaVu fonts under the names the program asks for,
// copied into the scratch folder's "data" folder, the engine started once, and its
// reports swallowed instead of shown.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../tests/support/test_fonts.h"
#include "input_file.h"
#include "text/font.h"

namespace fuzzio {

inline void IgnoreTextReport(const char*, const char*) {}

// Call inside an InScratch.
inline void StartTextEngine() {
    static bool started = false;
    if (started) return;
    vtest::CopyTestFonts("data");
    SetTextErrorSink(IgnoreTextReport);
    if (!InitTextEngine()) std::abort();
    started = true;
}

}  // namespace fuzzio
