// AUA articles: loading, drawing and links of every page, and the HTML export, with
// real fonts and a picture the markup may name ("p.bmp").
#include <cstdint>
#include <cstring>
#include <vector>

#include "input_file.h"
#include "text/aua.h"
#include "text/boxes.h"
#include "text/export.h"
#include "text/layout.h"
#include "text_env.h"

namespace {

// Loads the input as an article, then draws each page, checks its links and exports the whole as
// HTML. The text engine and the picture are set up on the first input only and kept for later
// ones.
void WritePicture() {
    // Rounds the row up to a multiple of four: 12 pixels take 36 bytes, which already fits, so the
    // file has 54 + 36 x 9 = 378 bytes.
    const int w = 12, h = 9, row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + size_t(row) * h, 0);
    auto put = [&](int at, uint32_t v) { std::memcpy(&b[size_t(at)], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put(2, uint32_t(b.size()));
    put(10, 54);
    put(14, 40);
    put(18, w);
    put(22, h);
    b[26] = 1, b[28] = 24;
    for (size_t i = 54; i < b.size(); ++i) b[i] = uint8_t(i % 3 ? 0xFF : i);
    fuzzio::WriteInput("p.bmp", b.data(), b.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzio::InScratch scratch;
    // Comes after scratch, because the picture is written by relative name.
    static bool ready = [] {
        fuzzio::StartTextEngine();
        WritePicture();
        return true;
    }();
    (void)ready;
    static std::vector<uint32_t> pixels(640 * 480);
    fuzzio::WriteInput("fuzz.aua", data, size);
    AuaArticle article;
    if (!LoadAUA("fuzz.aua", &article)) return 0;
    article.left = 20;
    article.top = 25;
    article.right = 620;
    article.bottom = 430;
    ResetText(pixels.data(), 640, 480);
    for (int page = 0; page < article.pageCount; ++page) {
        // A page that fails to draw is skipped before its links are asked for.
        if (!RenderAUA(pixels.data(), 640, 480, &article, page)) continue;
        int count = 0;
        const LinkEntry* links = GetLinks(&count, &article, page);
        // Each target must end with a zero byte inside its own array; if not, the trap reports the
        // input.
        for (int i = 0; links && i < count; ++i)
            if (std::strlen(links[i].target) >= sizeof links[i].target) __builtin_trap();
    }
    ExportHTML("saved.html", "Fuzz", &article);
    FreeAUA(&article);
    return 0;
}
