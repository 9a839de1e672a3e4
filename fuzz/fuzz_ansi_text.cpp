// vorktool textscreen's reading of texts with ANSI escapes into 80 x 25 text screens, as
// code page 437 and as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/text_screen.h"
#include "text_screen_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (TextEncoding e : {TextEncoding::Detect, TextEncoding::Cp437, TextEncoding::Utf8}) {
        TextScreenResult r = MakeTextScreens(text, e);
        if (r.bytes.empty() || r.bytes.size() % TEXT_SCREEN_BYTES != 0) __builtin_trap();
    }
    return 0;
}
