/*
 * Turns the program's arguments into a CommandLine record, supplies the help texts, and carries
 * the choices over into g_app. ParseCommandLine resets the record and walks the arguments once;
 * Valued recognises the options that carry a value and moves the index past a value found in the
 * next argument. Misuse does not stop the walk: the first message waits in usageError for the
 * caller. A password skips the record and goes to SetArchivePassword, so HidePasswordArguments,
 * which overwrites the text in argv, must run after parsing. ApplyCommandLineOverrides touches
 * just the settings that the arguments named.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <cstring>

#include "app/issue_search.h"
#include "core/app_state.h"
#include "data/archive.h"
#include "display/main_window.h"
#include "platform/system.h"

CommandLine g_commandLine;

namespace {

// "--name value" or "--name=value"; 1 when arg is the option, value then set (null if missing).
int Valued(const char* arg, const char* name, int argc, const char* const* argv, int* i, const char** value) {
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return 0;
    // A bare "=" gives an empty text, not null, so a caller can tell "--issue=" from an "--issue"
    // with nothing after it.
    if (arg[n] == '=') {
        *value = arg + n + 1;
        return 1;
    }
    // The prefix alone does not settle it. For "--issues" against "--issue", n is 7 and arg[7] is
    // 's', so the answer is 0 and the word ends as an unknown option.
    if (arg[n] != 0) return 0;
    // A following option is not taken for the value.
    if (*i + 1 < argc && argv[*i + 1] && argv[*i + 1][0] != '-') {
        *value = argv[++*i];
    } else {
        *value = nullptr;
    }
    // Also 1 when the value is missing, so that the option's own branch reports it with a fitting
    // message.
    return 1;
}

}  // namespace

namespace {

// Keeps the first message and drops later ones, so the reader is told of the leftmost misuse.
void Misused(CommandLine* out, const std::string& text) {
    if (out->usageError.empty()) out->usageError = text;
}

// A whole number from 1 up, alone in its text.
bool CountFromOne(const std::string& text, int* out) {
    // Six digits at most, so atoi stays within an int (999999). Signs and blanks fail the digit
    // test. "0" passes here and is refused at the end, after out has already been set to 0.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = std::atoi(text.c_str());
    return *out >= 1;
}

// TOPIC, TOPIC/N or TOPIC/N/PAGE.
bool ParseArticlePlace(const std::string& place, CommandLine* out) {
    // Empty pieces are kept: "news/2/3" gives three parts, while "news/" gives "news" and an empty
    // one, which CountFromOne then refuses.
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = place.find('/', from)) != std::string::npos; from = at + 1)
        parts.push_back(place.substr(from, at - from));
    // The last part has no slash behind it, so the loop leaves it over.
    parts.push_back(place.substr(from));
    if (parts.size() > 3 || parts[0].empty()) return false;
    // Stored before the numbers are checked, so a refused place can still leave its topic behind.
    // A number that is left out keeps the 1 from the reset record.
    out->articleTopic = parts[0];
    if (parts.size() > 1 && !CountFromOne(parts[1], &out->articleNumber)) return false;
    if (parts.size() > 2 && !CountFromOne(parts[2], &out->articlePage)) return false;
    return true;
}

}  // namespace

// A repeated option overwrites the earlier one: "--windowed --fullscreen" ends with windowed at 0.
void ParseCommandLine(int argc, const char* const* argv, CommandLine* out) {
    *out = CommandLine{};
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as an empty word, since strcmp needs real text.
        const char* arg = argv[i] ? argv[i] : "";
        const char* value = nullptr;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            out->showHelp = 1;
        } else if (!std::strcmp(arg, "--version")) {
            out->showVersion = 1;
        } else if (!std::strcmp(arg, "--windowed")) {
            out->windowed = 1;
        } else if (!std::strcmp(arg, "--fullscreen")) {
            out->windowed = 0;
        } else if (!std::strcmp(arg, "--sound")) {
            out->sound = 1;
        } else if (!std::strcmp(arg, "--no-sound")) {
            out->sound = 0;
        } else if (!std::strcmp(arg, "--setup")) {
            out->setupForced = 1;
        } else if (Valued(arg, "--issue", argc, argv, &i, &value)) {
            // A folder whose name begins with "-" has to be given as "--issue=-name"; as a
            // separate argument Valued leaves it alone and the value is null.
            if (value && *value) {
                out->issueDir = value;
            } else if (value) {
                // "--issue=": a launcher's --issue=%f with no file given; the default folder.
            } else {
                Misused(out, "--issue needs a folder");
            }
        } else if (!std::strcmp(arg, "--dev")) {
            out->dev = 1;
        } else if (Valued(arg, "--article", argc, argv, &i, &value)) {
            if (!value || !ParseArticlePlace(value, out))
                Misused(out, "--article takes TOPIC, TOPIC/N or TOPIC/N/PAGE (N and PAGE from 1)");
        } else if (Valued(arg, "--save-dir", argc, argv, &i, &value)) {
            if (value && *value) {
                out->saveDir = value;
            } else {
                Misused(out, "--save-dir needs a folder");
            }
        } else if (Valued(arg, "--password", argc, argv, &i, &value)) {
            // A password may begin with "-": the next argument is taken whatever it is, so
            // that it never comes back as an "unknown option" on the screen.
            if (!value && i + 1 < argc && argv[i + 1]) value = argv[++i];
            // Straight into the archive layer, which keeps it scrambled; never kept here.
            SetArchivePassword(value ? value : "");
        } else if (Valued(arg, "--bpp", argc, argv, &i, &value)) {
            if (value &&
                (!std::strcmp(value, "16") || !std::strcmp(value, "24") || !std::strcmp(value, "32"))) {
                // The three texts were matched whole just above, so the first digit is enough to
                // tell them apart.
                out->colorDepth = value[0] == '1' ? 16 : value[0] == '2' ? 24 : 32;
            } else {
                Misused(out, "--bpp takes 16, 24 or 32");
            }
        } else if (Valued(arg, "--scale", argc, argv, &i, &value)) {
            char* end = nullptr;
            long n = value ? std::strtol(value, &end, 10) : 0;
            // A non-zero *end refuses trailing text such as "2x", and *value refuses an empty one.
            // A number too large for a long comes back from strtol as the nearest limit and fails
            // the range test.
            if (value && *value && end && !*end && n >= 1 && n <= kMaxWindowScale) {
                out->windowScale = static_cast<int>(n);
            } else {
                Misused(out, "--scale takes a whole number from 1 to " + std::to_string(kMaxWindowScale));
            }
        } else if (Valued(arg, "--scaling", argc, argv, &i, &value)) {
            // A missing value becomes -1, and so gets the same message as a name that
            // ScalingModeOfName does not know.
            int mode = value ? ScalingModeOfName(value) : -1;
            if (mode >= 0) {
                out->scaling = mode;
            } else {
                Misused(out, "--scaling takes smooth, sharp or integer");
            }
        } else if (Valued(arg, "--audio-device", argc, argv, &i, &value)) {
            if (value && *value) {
                out->audioDevice = value;
            } else {
                Misused(out, "--audio-device needs a name (see --list-audio-devices)");
            }
        } else if (!std::strcmp(arg, "--list-audio-devices")) {
            out->listAudioDevices = 1;
        } else if (!std::strcmp(arg, "--list-issues")) {
            out->listIssues = 1;
        } else if (arg[0] == '-') {
            // Must stay below the known options, because it takes whatever still begins with "-",
            // a lone "-" included.
            Misused(out, std::string("unknown option '") + arg + "'");
        } else if (out->issueDir.empty() && NamesAnIssue(arg)) {
            // What a file manager passes for a folder dropped onto the program.
            out->issueDir = arg;
        } else {
            // Also reached by a second issue: of two plain words that both name one, the first
            // fills issueDir and the second forces the setup dialog.
            out->setupForced = 1;
            out->unrecognised.push_back(arg);
        }
    }
    // Checked after the loop, so that --dev may stand before or after --article.
    if (!out->articleTopic.empty() && !out->dev)
        Misused(out, "--article opens an article in the preview: add --dev");
}

const char* UsageLine() {
    return "usage: vork [--help] [--version] [--issue DIR] [--windowed | --fullscreen] [--bpp 16|24|32] "
           "[--sound | --no-sound] [--setup] [--password PW] [--scale N] [--scaling smooth|sharp|integer] "
           "[--save-dir DIR] [--dev [--article TOPIC[/N[/PAGE]]]] [--audio-device NAME] "
           "[--list-audio-devices]\n"
           "[--list-issues] [ISSUE]";
}

// Steps through the arguments as the parser does, so that it finds the same passwords.
void HidePasswordArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg) continue;
        char* value = nullptr;
        // The argument that holds the password and the offset where it begins: for
        // "--password=abc" this same argument and 11, for "--password abc" the next one and 0.
        int word = i;
        size_t from = 0;
        if (!std::strcmp(arg, "--password")) {
            // The index moves past the value, so a password that itself reads "--password" is not
            // taken for another option.
            if (i + 1 < argc) value = argv[word = ++i];
        } else if (!std::strncmp(arg, "--password=", 11)) {
            value = arg + (from = 11);
        }
        if (!value) continue;
        // Keeps the length, so the terminator stays in place and argv still holds valid strings.
        std::memset(value, 'x', std::strlen(value));
        // Our copy is one thing; the process list reads the system's own.
        ConcealProgramArgument(word, from);
    }
}

const char* UsageText() {
    // Made once: two of its words depend on the system.
    static const std::string text =
        std::string("usage: vork [options] [ISSUE]\n") +
        "Shows the diskmag issue ISSUE (a folder, its vork.cfg or a zip of it) or DIR, else the\n"
        "one in the current folder, else the installed ones (see " +
        ManualReference() +
        ").\n"
        "\n"
        "  --help           show this text and exit\n"
        "  --version        show the version and exit\n"
        "  --issue DIR      read the issue in DIR (or in the folder of the vork.cfg given)\n"
        "  --windowed       show the issue in a window this time\n"
        "  --fullscreen     show the issue full screen this time\n"
        "  --bpp 16|24|32   colour depth for this run\n"
        "  --sound          play sound this time\n"
        "  --no-sound       stay silent this time\n"
        "  --setup          show the setup dialog before starting\n"
        "  --password PW    password of the issue's data file (else VORK_ARCHIVE_PASSWORD)\n"
        "  --scale N        open the window at N times 640 x 480 (default: the largest that fits)\n"
        "  --scaling MODE   smooth, sharp (nearest pixel) or integer (whole multiples only)\n"
        "  --save-dir DIR   save articles into DIR/<issue name>/ (default: " +
        DefaultSaveFolderShown() +
        ")\n"
        "  --dev            preview an issue in the making: its loose files, no vork.dat needed,\n"
        "                   no splash or title pauses; a saved change shows at once, and a\n"
        "                   markup error shows over the last good page\n"
        "  --article TOPIC[/N[/PAGE]]  with --dev: open article N (from 1) of TOPIC at PAGE\n"
        "  --audio-device NAME  play on this sound output (default: the system's)\n"
        "  --list-audio-devices  list the sound outputs and exit\n"
        "  --list-issues    list the installed issues, the last read first, and exit\n"
        "\n"
        "The display and sound options change this run only; the stored settings stay as they are.\n"
        "A plain word that is neither an option nor an issue shows the setup dialog; F12 saves a\n"
        "screenshot.\n";
    // The static string keeps this pointer valid after the return.
    return text.c_str();
}

// The mark for "not given" is -1 where 0 is a real choice (full screen, sound off) and 0 where it
// is not (colour depth, window scale). So --fullscreen, which stores 0, still passes its test.
// Values written to g_app after this call replace the overrides.
void ApplyCommandLineOverrides(const CommandLine& line) {
    if (line.windowed >= 0) g_app.windowed = line.windowed;
    if (line.colorDepth) g_app.colorDepth = line.colorDepth;
    if (line.scaling >= 0) g_app.scaling = line.scaling;
    if (line.windowScale > 0) g_app.windowScale = line.windowScale;
    if (line.sound >= 0) {
        g_app.soundWanted = line.sound;
        g_app.soundRunning = line.sound;
    }
}
