// vorktool check ISSUE_DIR: reads an issue the way the reader will and reports every
// problem at once, each with its file (and line and column for articles and vork.cfg).
// Exit code 0 without errors (warnings allowed), 1 with errors, 2 for bad usage.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "audio/module.h"
#include "audio/mp3.h"
#include "audio/wav.h"
#include "check_article_lint.h"
#include "check_encodings.h"
#include "check_issue_files.h"
#include "command.h"
#include "core/app_state.h"
#include "core/config.h"
#include "data/bmp.h"
#include "data/code_pages.h"
#include "data/data_file.h"
#include "data/image.h"
#include "data/text_encoding.h"
#include "data/vfile.h"
#include "scene/description3vs.h"
#include "scene/scene3ds.h"
#include "screens/menu.h"
#include "text/aua.h"
#include "text/aua_place.h"
#include "text/font.h"
#include "text/layout.h"
#include "text/text_screen.h"

namespace {

// Findings are printed as they are met and only counted here, so the order of the checks is the
// order of the output. The number of errors decides the exit code of RunCheck; warnings never do.
struct Report {
    int errors = 0;
    int warnings = 0;

    // Prints without counting, so checks go through Error or Warning. The message is passed as an
    // argument and not as the format, which lets a percent sign in a file name print as it is.
    void Say(const char* kind, const std::string& where, const std::string& message) {
        std::printf("%s: %s: %s\n", where.c_str(), kind, message.c_str());
    }
    void Error(const std::string& where, const std::string& message) {
        ++errors;
        Say("error", where, message);
    }
    void Warning(const std::string& where, const std::string& message) {
        ++warnings;
        Say("warning", where, message);
    }
};

// The sink has no parameter for a context, so messages collect in this global. Whoever wants the
// messages of one operation clears it just before, as CheckArticle does before parsing and before
// each page.
std::vector<std::string> g_textMessages;
void CollectTextMessage(const char*, const char* message) {
    g_textMessages.push_back(message);
}

// Characters the fonts lack, font file and byte, as rendering met them.
std::set<std::pair<std::string, int>> g_missingGlyphs;
// Rendering can meet the same character many times. The set keeps one entry for each font and
// byte, which makes one warning of them.
void CollectMissingGlyph(const char* fontFile, int character) {
    g_missingGlyphs.emplace(fontFile, character);
}

// Each at the first place the article has the byte; control characters and the bytes
// Windows-1252 leaves undefined are named by their number alone, as they show nothing.
void WarnMissingGlyphs(Report& report, const std::string& article, const std::vector<unsigned char>& source) {
    for (const auto& [font, character] : g_missingGlyphs) {
        // The cast brings the character into 0 to 255, the range in which the code point and the
        // place in the source are looked up.
        const unsigned char byte = static_cast<unsigned char>(character);
        uint32_t codePoint = CodePointOfByte(byte);
        std::string shown;
        // Byte 0x41 is U+0041 and is quoted as 'A' in the message. A code point such as U+0085
        // lies between 0x7F and 0x9F and leaves the quoted part empty.
        if (codePoint >= 0x20 && !(codePoint >= 0x7F && codePoint < 0xA0)) {
            shown = "'";
            AppendUtf8(&shown, codePoint);
            shown += "' ";
        }
        char text[200];
        std::snprintf(text, sizeof text,
                      "font '%s' has no glyph for %s(byte 0x%02X, U+%04X): it shows as a box", font.c_str(),
                      shown.empty() ? "" : shown.c_str(), byte, static_cast<unsigned>(codePoint));
        // A negative offset means that the byte has no place in the source, and the warning then
        // names the article without line and column.
        const int at = TextByteOffset(source, byte);
        report.Warning(
            at < 0 ? article : AuaSourcePlace(article.c_str(), source.data(), int(source.size()), at), text);
    }
    // Emptied here so that the characters of this article are not reported again for the next one.
    g_missingGlyphs.clear();
}

// Says what the encoding findings say; true when the reader refuses the file. A refusal
// is an error where the reader cannot do without the file, else a warning.
bool ReportEncodings(Report& report, const std::vector<EncodingFinding>& findings,
                     bool refusalIsError = true) {
    bool refused = false;
    for (const EncodingFinding& f : findings) {
        // Noted whatever refusalIsError says: that parameter changes how a refusal is reported,
        // not what the caller is told. The loop runs on, so that all findings are shown.
        refused |= f.error;
        if (f.error && refusalIsError)
            report.Error(f.where, f.message);
        else
            report.Warning(f.where, f.message);
    }
    return refused;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// False means only that the file could not be opened, and bytes then keeps its old content. An
// empty file gives true and an empty vector, so callers have to test the size themselves.
bool ReadVFile(const std::string& name, std::vector<unsigned char>& bytes) {
    VFile* f = VOpen(name.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    // Read piece by piece until VRead gives 0 or less, so the size need not be known beforehand.
    unsigned char chunk[65536];
    int n;
    while ((n = VRead(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    VClose(f);
    return true;
}

void LineAndColumn(const std::vector<unsigned char>& source, int offset, int* line, int* column) {
    SourceLineColumn(source.data(), int(source.size()), offset, line, column);
}

// The line numbers of the configuration's records, scanned as the reader scans them:
// a word, a word, then the rest of the line.
std::vector<int> ConfigLineNumbers(const std::vector<unsigned char>& text) {
    // Entry i belongs to g_config.lines[i], which holds only as long as this scan splits the text
    // as ReadConfig does. A text of an empty line, "!clock x 5", an empty line and "topic a A"
    // gives 2 and 4.
    std::vector<int> lines;
    size_t i = 0;
    int line = 1;
    auto skipSpace = [&]() {
        // Every byte up to the blank separates words, so tabs and other control characters do too.
        while (i < text.size() && text[i] <= ' ') {
            if (text[i] == '\n') ++line;
            ++i;
        }
    };
    auto skipWord = [&]() {
        while (i < text.size() && text[i] > ' ') ++i;
    };
    while (true) {
        skipSpace();
        if (i >= text.size()) break;
        lines.push_back(line);
        skipWord();
        // This step crosses line ends. A line with a single word takes its second word from the
        // next line, and the record keeps the number of the line on which it began.
        skipSpace();
        skipWord();
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    }
    return lines;
}

// The kind decides which tests CheckConfigLines makes: numbers and colours have to convert, file
// names are looked at for folders and trailing blanks, and plain text is taken as it is.
// kColorOrNone also accepts the word "none".
enum ValueKind { kFile, kText, kSwitch, kInt, kFloat, kColor, kColorOrNone };

// The key is written in lower case, because it is compared with a key that was lowered first.
struct KeySpec {
    const char* key;
    ValueKind kind;
};

// Section names and keys must be in lower case here, as the lookup lowers what vork.cfg says. A
// setting that is missing from the table is reported as unknown. The map is built at the first
// call and shared afterwards.
const std::map<std::string, std::vector<KeySpec>>& KnownSections() {
    static const std::map<std::string, std::vector<KeySpec>> sections = {
        {"!music", {{"duration", kInt}}},  // the numbered keys are matched separately
        {"!sound", {{"article", kFile}, {"page", kFile}, {"back", kFile}}},
        {"!splash", {{"file", kFile}, {"pause", kInt}}},
        {"!titlepic", {{"file", kFile}, {"pause", kInt}}},
        {"!xfade", {{"time", kFloat}}},
        {"!menu", {{"menucolor", kColor}, {"selcolor", kColor}, {"x", kInt}, {"y", kInt}}},
        {"!clock", {{"x", kInt}, {"y", kInt}}},
        {"!backdark", {{"color", kColor}}},
        {"!outro",
         {{"3ds", kFile},
          {"3vs", kFile},
          {"back", kColorOrNone},
          {"speed", kInt},
          {"border", kInt},
          {"blur", kSwitch},
          {"lowq", kSwitch},
          {"scroller", kFile}}},
        {"!dev", {{"space", kSwitch}}},
        {"!hidden", {{"tune", kFile}}},
        {"!aua", {{"overflmsg", kSwitch}}},
    };
    return sections;
}

// "file3", "title3", "reverb3", "reverb3mix", "reverb3time" with a track number 1..8.
bool MusicKey(const std::string& key, ValueKind* kind) {
    static const char* const prefixes[] = {"file", "title", "reverb"};
    for (const char* p : prefixes) {
        size_t n = std::strlen(p);
        // The key has to be longer than the prefix, so that the digit read next exists.
        if (key.compare(0, n, p) != 0 || key.size() <= n) continue;
        char digit = key[n];
        if (digit < '1' || digit > '8') continue;
        // Just one digit is taken. "file12" leaves "2" as the rest, which matches nothing, and the
        // key is reported as unknown.
        std::string rest = key.substr(n + 1);
        if (rest.empty()) {
            *kind = p[0] == 'f' ? kFile : p[0] == 't' ? kText : kSwitch;
            return true;
        }
        // For "reverb3mix" the prefix is six characters long, the digit is 3 and the rest is
        // "mix", which gives kFloat. "file3mix" fails here, since only the reverb keys have such
        // endings.
        if (p[0] == 'r' && (rest == "mix" || rest == "time")) {
            *kind = kFloat;
            return true;
        }
    }
    return false;
}

// Asks whether a number can be read at the start of the value, not whether the whole value is one:
// "12abc" passes as 12, an empty value fails. Files, texts and switches always pass, and
// CheckConfigLines tests switches itself.
bool ScansAs(const std::string& value, ValueKind kind) {
    const char* s = value.c_str();
    char* end = nullptr;
    switch (kind) {
        case kInt:
            // Base 0 goes by the prefix: "0x10" is read as 16 and "010" as octal 8.
            std::strtol(s, &end, 0);
            return end != s;
        case kFloat:
            std::strtod(s, &end);
            return end != s;
        case kColor:
        case kColorOrNone: {
            if (kind == kColorOrNone && Lower(value) == "none") return true;
            // Colours are hexadecimal with or without 0x, so "ff8000" converts.
            std::strtoul(s, &end, 16);
            return end != s;
        }
        default:
            return true;
    }
}

// Handed by reference through the checks. The topics are filled by CheckConfigLines, which
// therefore has to run before anything asks whether there are any.
struct Issue {
    Report report;
    std::set<std::string> topics;  // lower case
};

// The reader retries a name it does not find without its folders ("sfx\page.wav" as
// "page.wav"), so a folder in a name does not choose the file.
void WarnIgnoredFolder(Issue& issue, const std::string& where, const std::string& name) {
    if (name.find_first_of("\\/") == std::string::npos) return;
    // A file that is there under its full name is what the configuration means, so nothing is
    // said.
    if (VFile* exact = VOpenExact(name.c_str(), "rb")) {
        VClose(exact);
        return;
    }
    // The second try uses the reader's own lookup, which may drop the folders. If it succeeds
    // where the exact one failed, another file than the one named is in use.
    VFile* found = VOpen(name.c_str(), "rb");
    if (!found) return;  // missing: said where the file is needed
    VClose(found);
    const std::string base = name.substr(name.find_last_of("\\/") + 1);
    issue.report.Warning(where, "'" + name + "' is not there; the reader takes '" + base +
                                    "' instead, as it ignores the folders of a name it does not find");
}

// Works on g_config, so ReadConfig has to come first. The topics are collected in a pass of their
// own, because article lines may stand above the topic line they belong to. Then each line is
// compared with the known settings, and at last the numbering of the music tracks is followed.
void CheckConfigLines(Issue& issue, const std::vector<int>& lineNumbers) {
    const auto& known = KnownSections();
    std::map<std::string, int> topicLines;
    for (int i = 0; i < g_config.count; ++i) {
        if (Lower(g_config.lines[i].section) != "topic") continue;
        const std::string id = Lower(g_config.lines[i].key);
        const int line = i < int(lineNumbers.size()) ? lineNumbers[size_t(i)] : 0;
        issue.topics.insert(id);
        // emplace does not replace an entry that is there, so the line kept for a topic is the one
        // where it was first listed.
        auto [first, added] = topicLines.emplace(id, line);
        if (!added)
            issue.report.Warning("vork.cfg:" + std::to_string(line),
                                 "topic '" + std::string(g_config.lines[i].key) +
                                     "' is listed again (first on line " + std::to_string(first->second) +
                                     "): the menu shows it twice, both with the same articles");
    }
    for (int i = 0; i < g_config.count; ++i) {
        const ConfigLine& l = g_config.lines[i];
        std::string where =
            "vork.cfg:" + std::to_string(i < int(lineNumbers.size()) ? lineNumbers[size_t(i)] : 0);
        std::string section = Lower(l.section), key = Lower(l.key), value = l.value;
        // A section named after a topic holds its articles, with file names as keys, so such lines
        // are not looked up among the settings.
        if (section == "topic" || issue.topics.count(section)) {
            if (section == "topic" && value.empty())
                issue.report.Warning(where, "topic '" + key + "' has no menu text");
            continue;
        }
        if (!section.empty() && section[0] == '#') continue;  // a comment: the reader ignores the line
        auto it = known.find(section);
        if (it == known.end()) {
            issue.report.Warning(where, !section.empty() && section[0] == '!'
                                            ? "unknown section '" + std::string(l.section) + "'"
                                            : "line of '" + std::string(l.section) +
                                                  "', which is neither a setting nor a topic");
            continue;
        }
        // Plain text is the starting kind because ScansAs accepts it without a test; a key that is
        // recognised replaces it.
        ValueKind kind = kText;
        bool found = false;
        // The numbered keys are tried first, then the table, which adds the plain "duration" of
        // the same section.
        if (section == "!music") found = MusicKey(key, &kind);
        for (const KeySpec& k : it->second) {
            if (key == k.key) {
                kind = k.kind;
                found = true;
            }
        }
        if (!found) {
            issue.report.Warning(where,
                                 "unknown key '" + std::string(l.key) + "' in section '" + l.section + "'");
            continue;
        }
        if (!ScansAs(value, kind))
            issue.report.Warning(
                where, "value '" + value + "' of '" + l.key + "' is not a number; the default stays");
        if (kind == kSwitch && Lower(value) != "true" && Lower(value) != "on" && Lower(value) != "false" &&
            Lower(value) != "off")
            issue.report.Warning(where,
                                 "switch '" + std::string(l.key) + "' is off unless it is exactly 'true'");
        if (kind == kFile && !value.empty()) WarnIgnoredFolder(issue, where, value);
        // The value is tested for being empty first, as back() needs a character.
        if ((kind == kFile || kind == kSwitch) && !value.empty() && value.back() == ' ')
            issue.report.Warning(
                where, "value of '" + std::string(l.key) + "' ends in a blank, which belongs to it");
    }
    // Follows the tracks upwards from 1. A track with only a file or only a title is reported and
    // ends the loop; one with neither ends it without a word, as that is how a list normally
    // finishes.
    for (int t = 1; t <= kConfigMaxTracks; ++t) {
        char file[kConfigTextSize], title[kConfigTextSize];
        int hasFile = GetConfigValue(file, "!music", ("file" + std::to_string(t)).c_str());
        int hasTitle = GetConfigValue(title, "!music", ("title" + std::to_string(t)).c_str());
        if (hasFile != hasTitle) {
            issue.report.Warning(
                "vork.cfg", "track " + std::to_string(t) + " has a " + (hasFile ? "file" : "title") +
                                " but no " + (hasFile ? "title" : "file") + ": the playlist ends before it");
            break;
        }
        if (!hasFile) break;
    }
    // Tracks after a gap in the numbers never play: the list ends at the first one missing.
    int complete = 0;
    // Afterwards complete is the number of tracks from 1 upwards that have both file and title.
    for (char file[kConfigTextSize], title[kConfigTextSize]; complete < kConfigMaxTracks; ++complete) {
        const std::string n = std::to_string(complete + 1);
        if (!GetConfigValue(file, "!music", ("file" + n).c_str()) ||
            !GetConfigValue(title, "!music", ("title" + n).c_str()))
            break;
    }
    // Begins two after the last complete track, because the one between is the gap itself. With
    // tracks 1, 2 and 4, complete is 2, track 3 is the gap and the loop starts at 4, which is
    // reported.
    for (int t = complete + 2; t <= kConfigMaxTracks; ++t) {
        char value[kConfigTextSize];
        const std::string n = std::to_string(t);
        if (!GetConfigValue(value, "!music", ("file" + n).c_str()) &&
            !GetConfigValue(value, "!music", ("title" + n).c_str()))
            continue;
        issue.report.Warning("vork.cfg", "track " + n + " never plays: the playlist ends after track " +
                                             std::to_string(complete) + ", as track " +
                                             std::to_string(complete + 1) + " has no file and title");
    }
}

// Puts the error at the place that asks for the file, not at the file, which has no place of its
// own.
bool NeedFile(Issue& issue, const std::string& where, const std::string& name,
              std::vector<unsigned char>& bytes) {
    if (ReadVFile(name, bytes)) return true;
    issue.report.Error(where, "file '" + name + "' not found");
    return false;
}

void WarnPictureDifferences(Report& report, const std::string& name,
                            const std::vector<unsigned char>& bytes) {
    // Takes the bytes of the file and not the decoded picture, so callers have to keep what they
    // read.
    for (const std::string& note : PictureDifferences(bytes.data(), bytes.size())) report.Warning(name, note);
}

// A width or height of 0 accepts any size in that direction. The flag required matters only for a
// picture that is missing: one that is there but does not decode, or has the wrong size, is an
// error in either case.
void CheckPicture(Issue& issue, const std::string& where, const std::string& name, int width, int height,
                  bool required) {
    std::vector<unsigned char> bytes;
    if (!ReadVFile(name, bytes)) {
        if (required)
            issue.report.Error(where, "picture '" + name + "' not found");
        else
            issue.report.Warning(where, "picture '" + name + "' not found");
        return;
    }
    ImageError why;
    // Opens the file again by name, as the decoder takes names. The bytes read above are for
    // WarnPictureDifferences.
    ImagePtr image = LoadImage(name.c_str(), &why);
    if (!image) {
        issue.report.Error(name, why.text);
        return;
    }
    WarnPictureDifferences(issue.report, name, bytes);
    // _help1.jpg is checked with 640 and 0. A picture of 600 x 900 is then reported as expected to
    // be 640 x 900, since the free side repeats its own size.
    if ((width && image->width != width) || (height && image->height != height)) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "is %d x %d, the reader expects %d x %d", image->width, image->height,
                      width ? width : image->width, height ? height : image->height);
        issue.report.Error(name, msg);
    }
}

// The reader's effects must be PCM WAV files of a form the audio layer takes.
void CheckSample(Issue& issue, const std::string& where, const std::string& name, bool required) {
    // As with pictures, required softens only the report of a missing file. A sample that is there
    // in a form the audio layer refuses is an error even where silence would do.
    std::vector<unsigned char> b;
    if (!ReadVFile(name, b)) {
        if (required)
            issue.report.Error(where, "sound '" + name + "' not found");
        else
            issue.report.Warning(where, "sound '" + name + "' not found; it stays silent");
        return;
    }
    // An empty text means that the sample is accepted.
    std::string refusal = WavRefusal(b.data(), b.size());
    if (!refusal.empty()) issue.report.Error(name, refusal + "; samples have to be " + kWavFormsTaken);
}

void CheckMusicFile(Issue& issue, const std::string& where, const std::string& name) {
    std::vector<unsigned char> bytes;
    std::string used = name;
    if (!ReadVFile(used, bytes)) {
        // Cuts at the first separator, so "a\b\c.mod" is tried as "b\c.mod". From then on used is
        // the name that worked, and both the messages and the test of the extension go by it.
        size_t sep = name.find_first_of("\\/");
        if (sep != std::string::npos) used = name.substr(sep + 1);
        if (sep == std::string::npos || !ReadVFile(used, bytes)) {
            issue.report.Error(where, "music '" + name + "' not found");
            return;
        }
    }
    // The name alone decides which decoder is tried: a module called x.mp3 is reported as no MP3
    // stream, and a stream under another ending as no module.
    bool mp3 = used.size() >= 4 && Lower(used.substr(used.size() - 4)) == ".mp3";
    // Room for 1024 stereo frames, two floats each.
    float probe[2 * 1024];
    if (mp3) {
        Mp3StreamPtr s = Mp3Open(bytes.data(), bytes.size(), 44100);
        if (!s) {
            // A WAV file renamed to .mp3 gets its own explanation; an empty string means that the
            // general message fits better.
            const char* wav = Mp3RefusalOfWav(bytes.data(), bytes.size());
            issue.report.Error(used, wav[0] ? wav : "not an MP3 stream");
            return;
        }
        // The samples are not looked at. The report rests on whether the file opened, and this
        // only takes the decoder through a first stretch of sound.
        Mp3Render(s.get(), probe, 1024);
    } else {
        ModulePtr m = ModuleLoad(bytes.data(), bytes.size());
        if (!m) {
            issue.report.Error(used, "not a tracker module (a name ending in .mp3 marks a stream)");
            return;
        }
        ModuleRender(m.get(), 44100, probe, 1024);
    }
}

// The fallback is the place to name when the message cannot be traced to the source; for pages it
// is the article with its page number.
std::string WhereInSource(const std::vector<unsigned char>& source, const std::string& article,
                          const std::string& message, const std::string& fallback) {
    return AuaMessagePlace(article.c_str(), source.data(), int(source.size()), message, fallback);
}

// Pictures the article shows, each once, that the reader shows differently from their meaning.
void WarnArticlePictures(Report& report, const AuaArticle& article) {
    std::set<std::string> seen;
    for (const auto& page : article.pages)
        for (const auto& block : page.blocks)
            for (const auto& atom : block->atoms) {
                // The insertion doubles as the test for a name met before, so a picture on several
                // pages is read and reported once.
                if (atom->type != AUA_IMAGE || !seen.insert(atom->file).second) continue;
                std::vector<unsigned char> bytes;
                // A picture that cannot be read is passed over here without a message.
                if (ReadVFile(atom->file, bytes)) WarnPictureDifferences(report, atom->file, bytes);
            }
}

// Text screens and AUA articles part at the extension. An AUA article goes through encoding,
// parsing, source lints and the rendering of every page, and a failure in one of the first two
// ends its check. The text engine has to be running for it, which RunCheck sees to.
void CheckArticle(Issue& issue, const std::string& name) {
    std::vector<unsigned char> source;
    if (!ReadVFile(name, source)) {
        issue.report.Error(name, "article not found");
        return;
    }
    // The extension starts at the first dot, not the last: "a.b.aua" has the extension ".b.aua"
    // and is treated as a text screen.
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
        issue.report.Error(name, "an article name needs an extension (.aua, or any other for text screens)");
        return;
    }
    if (Lower(name.substr(dot)) != ".aua") {
        if (source.size() % 80 != 0 || source.size() < size_t(TEXT_SCREEN_BYTES)) {
            issue.report.Error(name, "a text-screen file holds whole screens of 4000 bytes (size " +
                                         std::to_string(source.size()) + ")");
            return;
        }
        TextScreen screen;
        if (!LoadTextScreens(name.c_str(), &screen))
            issue.report.Error(name, "text screens cannot be shown (is dos.fnt there?)");
        else
            FreeTextScreens(&screen);
        return;
    }
    // Has to see the bytes as they are in the file, so it comes before the conversion in the next
    // step. A refused file is not parsed, as the reader would not show it.
    if (ReportEncodings(issue.report, TextEncodingFindings(name, source))) return;
    ReaderTextOf(&source);  // places in the text as the reader counts them
    g_textMessages.clear();
    AuaArticle article;
    if (!ParseAUA(name.c_str(), source.data(), int(source.size()), &article)) {
        int line, column;
        // The offset counts in the converted text, which is what source holds by now.
        LineAndColumn(source, article.errorOffset, &line, &column);
        std::string where = name + ":" + std::to_string(line) + ":" + std::to_string(column);
        // The parser may fail without sending a message; the error has to be counted even then.
        if (g_textMessages.empty()) issue.report.Error(where, "cannot be read");
        for (const std::string& m : g_textMessages) issue.report.Error(where, m);
        return;
    }
    // The same area goes to the renderer, the source lints and WideRuns, so that all of them judge
    // the lines against the same margins.
    const PageArea area;
    article.left = area.left;
    article.top = area.top;
    article.right = area.right;
    article.bottom = area.bottom;
    for (const auto& [where, message] : ArticleSourceLints(name, source, area))
        issue.report.Warning(where, message);
    // Nobody sees this picture. The pages are drawn for the messages, missing glyphs and flags
    // that drawing leaves behind.
    std::vector<uint32_t> page(size_t(640) * 480, 0);
    g_missingGlyphs.clear();
    for (int p = 0; p < article.pageCount; ++p) {
        g_textMessages.clear();
        RenderAUA(page.data(), 640, 480, &article, p);
        // Both flags tell of the last page drawn, so they are copied before any other call gets a
        // chance to draw.
        const bool overflowed = LastRenderOverflowed(), overlapped = LastRenderOverlapped();
        std::string where = name + ": page " + std::to_string(p + 1);
        for (const std::string& m : g_textMessages)
            issue.report.Error(WhereInSource(source, name, m, where), m);
        const CheckFindings wide = WideRuns(name, source, article, p, area);
        for (const auto& [at, message] : wide) issue.report.Warning(at, message);
        // A run that is too wide has already been named with its place, so the general overflow
        // warning appears only when none was found.
        if (overflowed && wide.empty())
            issue.report.Warning(where, "overflows: its last lines are not shown");
        if (overlapped) {
            std::string at = where;
            // When the tag is found, the warning points at its line and column; a negative offset
            // leaves it at the page.
            if (int offset = AlignmentTagInsideLine(source, p); offset >= 0) {
                int line, column;
                LineAndColumn(source, offset, &line, &column);
                at = name + ":" + std::to_string(line) + ":" + std::to_string(column);
            }
            issue.report.Warning(at,
                                 "an alignment tag (<left>, <right>, <center>, <aj>) inside a line makes the "
                                 "text after it draw over the text before it; put <br> before the tag");
        }
    }
    // Runs after the last page, so a character missing on several pages is reported once for the
    // article.
    WarnMissingGlyphs(issue.report, name, source);
    WarnArticlePictures(issue.report, article);
    // Comes last because WarnArticlePictures still walks the pages of the article.
    FreeAUA(&article);
}

// The 3DS scene has to load before its 3VS description can be checked, as check3vs compares the
// two. Without a usable scene the function therefore stops at the first error.
void CheckScene(Issue& issue) {
    const ConfigValues& c = g_config;
    std::vector<unsigned char> bytes;
    if (!c.outro3ds[0]) {
        issue.report.Error("vork.cfg", "no 3ds-file specified in config (!outro 3ds)");
        return;
    }
    if (!NeedFile(issue, "vork.cfg", c.outro3ds, bytes)) return;
    p3DS scene;
    if (!load3ds(scene, bytes.data(), bytes.size(), c.outro3ds)) {
        issue.report.Error(c.outro3ds, std::string("load3ds failed: ") + errorText3ds(scene.errorCode));
        return;
    }
    if (scene.frameCount <= 1) issue.report.Warning(c.outro3ds, "has no animation: the outro shows nothing");
    if (scene.cameraCount == 0)
        issue.report.Warning(c.outro3ds, "has no camera: the scene is seen from its origin");
    for (int m = 0; m < scene.materialCount; ++m) {
        const p3dsMaterial& mat = scene.materials[size_t(m)];
        for (const auto& slot : mat.maps) {
            // An empty name is a slot without a map, which is nothing to report.
            if (slot.fileName.empty()) continue;
            std::vector<unsigned char> pic;
            if (!ReadVFile(slot.fileName, pic))
                issue.report.Warning(c.outro3ds, "material '" + std::string(mat.name) + "': map '" +
                                                     slot.fileName +
                                                     "' not found (the 3VS description may replace it)");
        }
    }
    // The description is optional: with no name in the configuration there is nothing more to
    // check.
    if (!c.outro3vs[0]) return;
    VFile* f = VOpen(c.outro3vs, "rb");
    if (!f) {
        issue.report.Error("vork.cfg", std::string("3VS-file '") + c.outro3vs + "' not found");
        return;
    }
    std::string message;
    // The file is closed after this whether the check passed or not.
    if (!check3vs(f, scene, &message)) issue.report.Error(c.outro3vs, message);
    VClose(f);
}

void CheckBitmapNames3vs(Issue& issue) {
    // Every picture a 3VS texture names must be a JPEG: scene textures are read with the JPEG reader.
    std::vector<unsigned char> b;
    // A description that cannot be read gives no message here; CheckScene is where its absence is
    // reported.
    if (!g_config.outro3vs[0] || !ReadVFile(g_config.outro3vs, b)) return;
    size_t i = 0;
    // The file is walked as pairs: an @, the key, a zero byte, the value, a zero byte. Anything
    // that does not start with @, or a key without its zero byte, ends the walk.
    while (i < b.size()) {
        size_t keyEnd = std::find(b.begin() + long(i), b.end(), 0) - b.begin();
        if (keyEnd >= b.size() || b[i] != '@') break;
        std::string key(b.begin() + long(i) + 1, b.begin() + long(keyEnd));
        size_t valueEnd = std::find(b.begin() + long(keyEnd) + 1, b.end(), 0) - b.begin();
        // The last value may lack its zero byte. valueEnd is then the size of the file, the value
        // runs up to the end, and the next step moves i past it, which ends the loop.
        std::string value(b.begin() + long(keyEnd) + 1, b.begin() + long(std::min(valueEnd, b.size())));
        i = valueEnd + 1;
        // Any key that contains the word counts, in upper or lower case, so keys with something
        // before or after it are covered.
        if (Lower(key).find("bitmapname") == std::string::npos || value.empty()) continue;
        // Only the part after the last backslash is looked up: "maps\wall.jpg" is searched as
        // "wall.jpg".
        size_t slash = value.find_last_of('\\');
        std::string name = slash == std::string::npos ? value : value.substr(slash + 1);
        std::vector<unsigned char> pic;
        if (!ReadVFile(name, pic)) {
            issue.report.Warning(g_config.outro3vs, "texture '" + name + "' not found: it stays black");
        } else if (!DecodeJPEG(pic.data(), pic.size(), 1)) {
            issue.report.Warning(g_config.outro3vs, "texture '" + name + "' is not a JPEG: it stays black");
        }
    }
}

// The reader stops at its first menu frame when the box leaves the screen.
void CheckMenuPlace(Issue& issue) {
    // PrepareMenu wants a screen to work on, so it gets one that is thrown away. It has to run
    // first, as the fit and the box are asked for only after the menu is laid out.
    std::vector<uint32_t> scratch(size_t(g_app.screenWidth) * size_t(g_app.screenHeight));
    PrepareMenu(scratch.data());
    if (MenuFitsScreen(g_app.screenWidth, g_app.screenHeight)) return;
    // The message widens the box by two pixels on each side: one from 100 to 300 is reported as 98
    // to 302.
    const MenuBox b = MenuBoxRect();
    issue.report.Error("vork.cfg", "the menu box of " + std::to_string(g_menu.topicCount) + " topics at " +
                                       std::to_string(g_config.menuX) + "," + std::to_string(g_config.menuY) +
                                       " spans " + std::to_string(b.x1 - 2) + "," + std::to_string(b.y1 - 2) +
                                       " to " + std::to_string(b.x2 + 2) + "," + std::to_string(b.y2 + 2) +
                                       ", off the 640 x 480 screen: the reader stops with \"bad coords in "
                                       "bright area\" (fewer topics or another !menu x, y)");
}

// The four digits span 4 digit widths and 4 pixels of gaps from !clock x, y; wholly off
// the screen they never show, which is an error. False then.
bool ClockOnScreen(Issue& issue, int digitWidth, int digitHeight) {
    // Computed in long long so that a huge coordinate in vork.cfg cannot overflow when the width
    // is added.
    const long long x1 = g_config.clockX, y1 = g_config.clockY;
    const long long x2 = x1 + 4LL * digitWidth + 4, y2 = y1 + digitHeight;
    // A single visible pixel is enough. With digits 16 wide the clock spans 4 * 16 + 4 = 68
    // pixels, so x = -67 still passes and x = -68 does not.
    if (x2 > 0 && y2 > 0 && x1 < g_app.screenWidth && y1 < g_app.screenHeight) return true;
    issue.report.Error("vork.cfg", "the clock at " + std::to_string(x1) + "," + std::to_string(y1) + " (" +
                                       std::to_string(x2 - x1) + " x " + std::to_string(y2 - y1) +
                                       ") is off the 640 x 480 screen: it never shows (!clock x, y)");
    return false;
}

// The stream is a parameter because asked-for help goes to stdout and help after a mistake to
// stderr.
void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorktool check ISSUE_DIR\n"
                 "  Reads the issue in ISSUE_DIR (vork.cfg, data/vork.dat or vork.dat, loose files) the\n"
                 "  way the reader does and lists every problem: configuration, articles and their\n"
                 "  pages, pictures, fonts, sounds, music, the outro scene. Exit code 0 when there are\n"
                 "  no errors (warnings allowed), 1 otherwise.\n");
}

// The steps build on each other: the data file is needed to find vork.cfg, the configuration names
// the topics and files, and fonts and text engine have to stand before articles and menu can be
// drawn. An unusable data file or configuration ends the run early with the totals; later problems
// are only counted, so that one run shows them all.
int RunCheck(const std::vector<std::string>& args) {
    // Help is recognised only as the sole argument; next to others it is refused as an unknown
    // option.
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        Usage(stdout);
        return 0;
    }
    for (const std::string& a : args) {
        // A single "-" is not taken for an option but for the name of a folder.
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "vorktool check: unknown option '%s'\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (args.size() != 1) {
        Usage(stderr);
        return 2;
    }
    std::error_code ec;
    // From here on relative names are resolved inside the issue, as they are for the reader. This
    // changes the directory of the whole process, and nothing below changes it back.
    std::filesystem::current_path(args[0], ec);
    if (ec) {
        std::fprintf(stderr, "vorktool check: cannot enter issue folder '%s'\n", args[0].c_str());
        return 1;
    }
    Issue issue;
    Report& r = issue.report;
    // A data file that is there but unreadable stops the reader at start-up: that is the
    // one thing to say, not every file that then seems missing.
    {
        std::string name, why;
        if (FindDataFile(&name, &why) == DATAFILE_UNUSABLE) {
            r.Error(name, why + ": the reader stops at start-up");
            std::printf("%d error(s), %d warning(s)\n", r.errors, r.warnings);
            return 1;
        }
    }
    // Most files are opened more than once here (found, then decoded): expand each once.
    VKeepEntries(1);
    std::string dataFile = "data\\vork.dat";
    SetDataFile(dataFile.c_str());
    // The assignment inside the call keeps dataFile equal to the name that was tried last, which
    // LooseFilesHidingEntries needs further down.
    if (!DataFileFound()) SetDataFile((dataFile = "vork.dat").c_str());
    // Counted as an error, but the run goes on, since loose files can still be checked.
    if (!DataFileFound()) {
        std::string here = std::filesystem::current_path(ec).string();
        r.Error(here + "/data/vork.dat", "no data file (looked for " + here + "/data/vork.dat and " + here +
                                             "/vork.dat): the reader refuses an issue without one");
    }

    std::vector<unsigned char> cfgText;
    // The raw text is read apart from ReadConfig, because the encoding findings, the line numbers
    // and the comparison with other configurations all need the bytes.
    bool cfgFound = ReadVFile("vork.cfg", cfgText);
    bool cfgRefused = cfgFound && ReportEncodings(r, TextEncodingFindings("vork.cfg", cfgText));
    // The order matters: ReadConfig, which fills g_config, is called only for a file that was
    // found and not refused. The message below is left out after a refusal, which has already been
    // reported.
    if (!cfgFound || cfgRefused || !ReadConfig()) {
        if (!cfgRefused) r.Error("vork.cfg", "not found or not readable");
        std::printf("%d error(s), %d warning(s)\n", r.errors, r.warnings);
        return 1;
    }
    for (const auto& [where, message] : LooseFilesHidingEntries(dataFile)) r.Warning(where, message);
    for (const auto& [where, message] : SourceConfigsThatDiffer(cfgText)) r.Warning(where, message);
    std::vector<int> lineNumbers = ConfigLineNumbers(cfgText);
    if (int(lineNumbers.size()) > kConfigMaxLines)
        r.Warning("vork.cfg",
                  "has " + std::to_string(lineNumbers.size()) + " lines; only the first 512 are read");
    // Has to come before the topics are looked at below, as it fills issue.topics.
    CheckConfigLines(issue, lineNumbers);

    // Fonts first: the reader refuses to start without them, and articles need them.
    static const char* const fonts[] = {"cour.ttf", "verdana.ttf", "verdanab.ttf", "verdanai.ttf",
                                        "verdanaz.ttf"};
    // The loop does not stop at the first missing font, so all of them are named, but one is
    // enough to keep the text engine from being started.
    bool fontsFound = true;
    for (const char* f : fonts) {
        if (!FontFileFound(f)) {
            r.Error(f, "TrueType font not found (issue folder, data/, or the system's fonts)");
            fontsFound = false;
        }
    }
    // The sinks are set before the engine starts, so that the reason for a failed start is
    // collected and can be shown.
    SetTextErrorSink(CollectTextMessage);
    SetMissingGlyphSink(CollectMissingGlyph);
    bool text = fontsFound && InitTextEngine();
    if (fontsFound && !text)
        r.Error("fonts", g_textMessages.empty() ? "text engine does not start" : g_textMessages[0]);
    // A font that is there but cannot draw (one with bitmaps only, say) stops the reader at
    // its first text in that font.
    for (const char* f : fonts) {
        if (!text) break;
        // Cleared for each font, so that the first message in the list belongs to the font being
        // loaded.
        g_textMessages.clear();
        int handle = -1;
        if (!LoadFontFile(f, &handle))
            r.Error(f, g_textMessages.empty() ? "cannot be loaded" : g_textMessages[0]);
    }
    // Pages that overflow are reported by CheckArticle from LastRenderOverflowed, so the engine's
    // own notice is not wanted.
    if (text) SetOverflowNotice(0);

    // Topics and articles.
    if (issue.topics.empty()) r.Error("vork.cfg", "no topic lines: the menu is empty");
    bool textScreens = false;
    for (int i = 0; i < g_config.count; ++i) {
        const ConfigLine& t = g_config.lines[i];
        if (Lower(t.section) != "topic") continue;
        int articles = 0;
        for (int j = 0; j < g_config.count; ++j) {
            const ConfigLine& a = g_config.lines[j];
            // An article belongs to a topic when its section is the topic's key, with upper and
            // lower case taken as equal.
            if (Lower(a.section) != Lower(t.key)) continue;
            ++articles;
            std::string name = a.key;
            size_t dot = name.find('.');
            if (dot != std::string::npos && Lower(name.substr(dot)) != ".aua") textScreens = true;
            // Text screens do not use the TrueType engine, so they are checked even when it did
            // not start. AUA articles, and names without an extension, are skipped then.
            if (text || (dot != std::string::npos && Lower(name.substr(dot)) != ".aua"))
                CheckArticle(issue, name);
        }
        if (articles == 0) r.Error("vork.cfg", std::string("topic '") + t.key + "' has no articles");
    }
    // Reported once after the loop, however many articles need the font.
    if (textScreens && !LoadDosFont()) r.Error("dos.fnt", "not found: text-screen articles cannot be shown");

    // The reader's fixed pictures.
    const ConfigValues& c = g_config;
    // "reader" stands in the place of a file because these names are fixed in the reader and no
    // line of vork.cfg asks for them.
    CheckPicture(issue, "reader", "_full.jpg", 640, 480, true);
    CheckPicture(issue, "reader", "_help1.jpg", 640, 0, true);
    CheckPicture(issue, "reader", "_help2.jpg", 640, 0, true);
    CheckPicture(issue, "reader", "_topbar.jpg", 640, 0, true);
    CheckPicture(issue, "reader", "_help_ov.jpg", 0, 0, true);
    if (!c.splashFile[0])
        r.Error("vork.cfg", "no splash picture (!splash file)");
    else
        CheckPicture(issue, "vork.cfg", c.splashFile, 0, 0, true);
    // A pause of 0 leaves the title picture unchecked, even if a file is named.
    if (c.titleFile[0] && c.titlePause != 0) CheckPicture(issue, "vork.cfg", c.titleFile, 640, 480, true);
    {
        ImageError why;
        // The ten digits lie side by side, so one digit is a tenth of the width: 160 pixels give
        // 16. The finer advice of ClockPlacement is asked for only when ClockOnScreen finds some
        // part of the clock visible.
        ImagePtr clock = LoadBMP("_clkfont.bmp", &why);
        if (!clock)
            r.Error("_clkfont.bmp", why.kind == IMAGE_NOT_FOUND ? "clock digits not found" : why.text);
        else if (clock->width < 10)
            r.Error("_clkfont.bmp", "must hold ten digits side by side");
        else if (ClockOnScreen(issue, clock->width / 10, clock->height))
            for (const auto& [where, message] :
                 ClockPlacement(c.clockX, c.clockY, clock->width / 10, clock->height))
                r.Warning(where, message);
    }
    if (text) CheckMenuPlace(issue);
    // The hidden mode takes all four sprites or none: one warning for the missing ones.
    std::string missingSprites;
    // Sprites that are there are decoded and checked one by one; only the names of the missing
    // ones are gathered for the common warning.
    for (const char* sprite : {"bubbletier1.bmp", "bubbletier2.bmp", "bobble1.bmp", "bobble2.bmp"}) {
        std::vector<unsigned char> bytes;
        if (ReadVFile(sprite, bytes))
            CheckPicture(issue, "hidden mode", sprite, 0, 0, false);
        else
            missingSprites += std::string(missingSprites.empty() ? "" : ", ") + sprite;
    }
    if (!missingSprites.empty())
        r.Warning("hidden mode",
                  "sprites not found (" + missingSprites +
                      "): the hidden mode shows no floating sprites, it only switches its tune");

    // Sound.
    if (!c.soundArticle[0] || !c.soundPage[0] || !c.soundBack[0])
        r.Error("vork.cfg", "the three sound effects (!sound article, page, back) are required");
    // An empty name is skipped, as the error above already covers it.
    for (const char* s : {c.soundArticle, c.soundPage, c.soundBack})
        if (s[0]) CheckSample(issue, "vork.cfg", s, true);
    // The noise samples matter only with the low-quality outro, and a missing one is a warning.
    if (c.outroLowq)
        for (int k = 1; k <= 4; ++k) CheckSample(issue, "outro", "noise" + std::to_string(k) + ".wav", false);
    if (c.trackCount == 0) r.Error("vork.cfg", "no music: the reader stops with \"Couldn't load module\"");
    for (int t = 0; t < c.trackCount; ++t) CheckMusicFile(issue, "vork.cfg", c.musicFile[t]);
    if (c.hiddenTune[0]) CheckMusicFile(issue, "vork.cfg", c.hiddenTune);

    // The outro.
    CheckScene(issue);
    // Called whatever CheckScene found, so the textures are checked even when the 3DS file did not
    // load.
    CheckBitmapNames3vs(issue);
    if (c.outroScroller[0]) {
        std::vector<unsigned char> credits;
        if (!ReadVFile(c.outroScroller, credits)) {
            r.Warning("vork.cfg", std::string("credits '") + c.outroScroller + "' not found: no credits");
        } else {
            // The last argument turns a refusal into a warning, as the outro runs without credits.
            // The line-end findings after it keep the default and can be errors.
            ReportEncodings(r, TextEncodingFindings(c.outroScroller, credits), false);
            ReportEncodings(r, CreditsLineEndFindings(c.outroScroller, credits));
        }
    }

    // The engine is closed only after the articles and the menu, which draw with it.
    if (text) DoneTextEngine();
    // Taken out again so that text work later in the same process does not fill the lists of this
    // check.
    SetTextErrorSink(nullptr);
    SetMissingGlyphSink(nullptr);
    std::printf("%d error(s), %d warning(s)\n", r.errors, r.warnings);
    return r.errors ? 1 : 0;
}

// Initialising this constant registers the command, which makes RunCheck reachable by its name.
const bool registered = RegisterCommand({"check", "check an issue the way the reader will use it", RunCheck});

}  // namespace
