// vorktool textscreen: a text with ANSI colour escapes (code page 437 or UTF-8) becomes a
// text-screen article of 80 x 25 screens.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "data_tool.h"
#include "text/text_screen.h"
#include "text_screen_source.h"

namespace {

const char kUsage[] = "usage: vorktool textscreen IN.txt -o OUT.scr [--cp437 | --utf8]";

void Help() {
    std::printf(
        "%s\n"
        "Makes text screens (80 x 25 cells, 4000 bytes each) from a text with ANSI colour\n"
        "escapes, as terminal art and .ANS files are written. The text is code page 437, or\n"
        "UTF-8 (taken when it is valid UTF-8 with characters beyond ASCII, or with --utf8),\n"
        "whose characters are mapped to code page 437 with a warning for each one that has no\n"
        "cell there. A line feed ends a row; after 25 rows, at a form feed or at ESC[2J the\n"
        "next screen begins. SGR colours (ESC[...m: 30-37, 40-47, 90-97, 100-107, bold as bright,\n"
        "blink as a bright background, 256 and 24-bit colours to the nearest of the 16) and the\n"
        "cursor moves A, B, C, D, H, K, s, u are followed. The name of OUT needs an extension\n"
        "other than .aua, which the reader takes for articles in markup.\n",
        kUsage);
}

// The viewer takes any article name that has a "." and whose part from it is not ".aua"
// for text screens.
bool IsTextScreenName(const std::string& path) {
    // Either kind of slash ends the folder part, so the dot in "a.b/out" is not taken for an
    // extension: base is "out", which has no dot, and the name is refused.
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first dot counts, not the last: "x.aua.scr" gives ".aua.scr" and passes, while "x.AUA"
    // is lowered to ".aua" and is refused.
    size_t dot = base.find('.');
    if (dot == std::string::npos) return false;
    std::string ext = base.substr(dot);
    // The cast matters for bytes from 0x80 up: where char is signed they are negative, and
    // std::tolower is undefined for negative values other than EOF.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext != ".aua";
}

// The arguments are checked in full before the input is read, and OUT is written only once the
// whole text has been converted. Warnings do not change the exit code.
int RunTextScreen(const std::vector<std::string>& args) {
    std::string in, out;
    TextEncoding encoding = TextEncoding::Detect;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelpOption(a)) {
            Help();
            return 0;
        }
        if (a == "-o") {
            if (i + 1 >= args.size()) return UsageError("textscreen", kUsage, "-o needs a file name");
            // Stepping i past the name keeps the loop from taking it for the input file. The name
            // is taken as it stands, even with a leading "-", and a later -o replaces an earlier
            // one.
            out = args[++i];
        } else if (a == "--cp437") {
            // With both --cp437 and --utf8 given, the later one decides.
            encoding = TextEncoding::Cp437;
        } else if (a == "--utf8") {
            // A lone "-" has size 1, so it is no option here and falls through to be the input
            // name.
            encoding = TextEncoding::Utf8;
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("textscreen", kUsage, "unknown option '" + a + "'");
        } else if (in.empty()) {
            in = a;
        } else {
            return UsageError("textscreen", kUsage, "one input file only");
        }
    }
    if (in.empty() || out.empty()) return UsageError("textscreen", kUsage, "an input and -o OUT are needed");
    if (!IsTextScreenName(out))
        return UsageError(
            "textscreen", kUsage,
            "'" + out + "' would not be read as text screens: give it an extension such as .scr");
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(in, &bytes)) return Failure("textscreen", "cannot read " + in);
    TextScreenResult r = MakeTextScreens(std::string(bytes.begin(), bytes.end()), encoding);
    // With 25 warnings the first 20 are printed and one closing line counts the other 5.
    const size_t shown = 20;
    for (size_t i = 0; i < r.warnings.size() && i < shown; ++i)
        std::fprintf(stderr, "%s: warning: %s\n", in.c_str(), r.warnings[i].c_str());
    if (r.warnings.size() > shown)
        std::fprintf(stderr, "%s: warning: %zu more characters have no cell\n", in.c_str(),
                     r.warnings.size() - shown);
    std::string why;
    if (!WriteNamedFile(out, r.bytes, &why)) return Failure("textscreen", "cannot write " + out + ": " + why);
    // The division leaves no remainder because MakeTextScreens gives whole screens: 8000 bytes are
    // reported as 2.
    std::printf("%s: %zu screen(s), read as %s\n", out.c_str(), r.bytes.size() / TEXT_SCREEN_BYTES,
                r.utf8 ? "UTF-8" : "code page 437");
    return 0;
}

// Initialising this constant is what registers the command; no other code here names
// RunTextScreen, so the object file has to be part of the link.
const bool registered =
    RegisterCommand({"textscreen", "make text screens from a text with ANSI colour escapes", RunTextScreen});

}  // namespace
