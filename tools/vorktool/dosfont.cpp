// vorktool dosfont: a console font (PSF, as the Linux console's are, or BDF) becomes the
// text screens' dos.fnt, 256 glyphs of 6 x 14 in code page 437 order.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "console_font.h"
#include "data_tool.h"

namespace {

const char kUsage[] = "usage: vorktool dosfont FONT -o dos.fnt";

void Help() {
    std::printf(
        "%s\n"
        "Makes the text screens' font dos.fnt from a console font: PSF 1 or 2 (as\n"
        "/usr/share/consolefonts holds them, gzipped or not) or BDF. Glyphs are taken by the\n"
        "font's Unicode table for each character of code page 437 (a PSF font without one is\n"
        "in code page 437 order already); characters the font lacks stay blank, with a\n"
        "warning. Wider or taller glyphs are cut to the 6 x 14 cells where their ink fits,\n"
        "else scaled; box-drawing characters run on to the cell's edges.\n",
        kUsage);
}

// Reads the whole font and builds the result in memory before the output is touched, so a bad font
// leaves an existing dos.fnt as it was. Returns 2 for wrong arguments, 1 when reading, converting
// or writing fails.
int RunDosFont(const std::vector<std::string>& args) {
    std::string in, out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelpOption(a)) {
            Help();
            return 0;
        }
        if (a == "-o") {
            if (i + 1 >= args.size()) return UsageError("dosfont", kUsage, "-o needs a file name");
            // Takes the next argument whatever it looks like; a repeated -o replaces the earlier
            // name.
            out = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("dosfont", kUsage, "unknown option '" + a + "'");
        } else if (in.empty()) {
            in = a;
        } else {
            // Reached by a second argument that is no option.
            return UsageError("dosfont", kUsage, "one font only");
        }
    }
    if (in.empty() || out.empty()) return UsageError("dosfont", kUsage, "a font and -o OUT are needed");
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(in, &bytes)) return Failure("dosfont", "cannot read " + in);
    ConsoleFont font;
    std::string error;
    if (!ReadConsoleFont(bytes, &font, &error)) return Failure("dosfont", in + ": " + error);
    std::vector<uint32_t> missing;
    std::vector<std::string> notes;
    std::vector<unsigned char> fnt = MakeDosFont(font, &missing, &notes);
    if (!missing.empty()) {
        std::string list;
        // Names the first 12 characters only, to keep the warning short; the count printed with it
        // is the full one.
        for (size_t i = 0; i < missing.size() && i < 12; ++i) {
            char cp[16];
            // The longest code point, with its separator, is ", U+10FFFF": 10 characters, which
            // fit in cp.
            std::snprintf(cp, sizeof cp, "%sU+%04X", i ? ", " : "", unsigned(missing[i]));
            list += cp;
        }
        if (missing.size() > 12) list += ", ...";
        // Only a warning: the font is still written and the command still returns 0.
        std::fprintf(stderr,
                     "%s: warning: %zu characters of code page 437 are not in the font and stay blank: %s\n",
                     in.c_str(), missing.size(), list.c_str());
    }
    std::string why;
    if (!WriteNamedFile(out, fnt, &why)) return Failure("dosfont", "cannot write " + out + ": " + why);
    // The glyph count is that of the font read, which may be 512 or more, not the 256 written.
    std::printf("%s: from %s, %zu glyphs; %s\n", out.c_str(), font.format.c_str(), font.glyphs.size(),
                notes.empty() ? "" : notes[0].c_str());
    return 0;
}

// The variable exists for its initialiser, which enters the command in the list at program start.
const bool registered =
    RegisterCommand({"dosfont", "make the text screens' dos.fnt from a PSF or BDF console font", RunDosFont});

}  // namespace
