/*
 * Reads vork.cfg into a table of section, key and value lines, then fills the typed settings from
 * that table. ReadConfig does the first half and ends in ApplyConfig, which puts back the defaults
 * and looks up each setting through GetConfigValue. Both halves live in g_config, so lookups see
 * whatever the table holds at that moment. A setting with no line keeps its default, and of two
 * lines with the same section and key the first wins.
 */
#include "core/config.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/file_names.h"
#include "data/text_encoding.h"
#include "data/text_scan.h"
#include "data/vfile.h"

ConfigSettings g_config;
ConfigSettings& g_settings = g_config;

// Value-initialising the new object also zeroes lines and count, which have no initialisers of
// their own.
void ResetConfigState() {
    // The table is large: assigned from the heap rather than from a temporary on the stack.
    g_config = *std::make_unique<ConfigSettings>();
}

namespace {

// Long enough that a word over 63 characters is seen and reported, not silently split.
constexpr int kWordBuffer = 1024;

// Copies at most 63 characters and ends them with a zero, so the target must hold kConfigTextSize
// bytes. A longer text is cut without notice; StoreWord is the one that reports it.
void CopyCut(char* target, const char* text) {
    size_t n = strnlen(text, kConfigTextSize - 1);
    std::memcpy(target, text, n);
    target[n] = '\0';
}

void StoreWord(char* target, const char* word, int lineNumber, const char* what) {
    if (std::strlen(word) > static_cast<size_t>(kConfigTextSize - 1))
        std::fprintf(stderr, "vork.cfg: line %d: %s longer than %d characters, cut\n", lineNumber, what,
                     kConfigTextSize - 1);
    CopyCut(target, word);
}

bool Lookup(char* out, const char* section, const char* key) {
    return GetConfigValue(out, section, key) != 0;
}

// The local buffer matters: GetConfigValue empties its output on a miss, which would wipe the
// default in target.
void GetText(char* target, const char* section, const char* key) {
    char value[kConfigTextSize];
    if (Lookup(value, section, key)) CopyCut(target, value);
}

void GetInt(int* target, const char* section, const char* key) {
    char value[kConfigTextSize];
    if (Lookup(value, section, key)) ScanInt(value, target);
}

// Positions and pauses go into sums and products with screen sizes and tick counts; a
// number far past any screen or any wait is cut where it is read, so that none of them
// can overflow. The cut values still lie well off the screen and beyond a day.
constexpr int kPositionLimit = 1000000;
// 86400 seconds, which at the 50 ticks a second of GetTicks is 4320000 and far inside an int.
constexpr int kPauseLimit = 24 * 60 * 60;

// The limits apply to whatever is in target after the lookup, so a default is held to them too.
void GetIntWithin(int* target, const char* section, const char* key, int low, int high) {
    GetInt(target, section, key);
    if (*target < low) *target = low;
    if (*target > high) *target = high;
}

// Not-a-number is dropped here because it compares false with both limits and would pass through
// Clamp unchanged.
void GetFloat(float* target, const char* section, const char* key) {
    char value[kConfigTextSize];
    float v;
    if (Lookup(value, section, key) && ScanFloat(value, &v) && !std::isnan(v)) *target = v;
}

void GetColor(int* target, const char* section, const char* key) {
    char value[kConfigTextSize];
    if (Lookup(value, section, key)) ScanHex(value, target);
}

// Can only turn a switch on: other words leave target alone, so off comes from the default set
// beforehand.
void GetSwitch(int* target, const char* section, const char* key, const char* onWord) {
    char value[kConfigTextSize];
    if (Lookup(value, section, key) && NameEqualNoCase(value, onWord)) *target = 1;
}

float Clamp(float v, float low, float high) {
    return v < low ? low : (v > high ? high : v);
}

// Tracks must be numbered from 1 without a gap, each with both a file and a title: with file1,
// title1, file3 and title3 the loop stops at file2 and trackCount is 1.
void ApplyMusic(ConfigValues& c) {
    int track = 0;
    for (int i = 1; i <= kConfigMaxTracks; ++i) {
        char key[32];
        char file[kConfigTextSize];
        char title[kConfigTextSize];
        std::snprintf(key, sizeof key, "file%i", i);
        if (!Lookup(file, "!music", key)) break;
        std::snprintf(key, sizeof key, "title%i", i);
        if (!Lookup(title, "!music", key)) break;
        CopyCut(c.musicFile[track], file);
        CopyCut(c.musicTitle[track], title);
        ReverbSetting& r = c.reverb[track];
        r = ReverbSetting{};
        std::snprintf(key, sizeof key, "reverb%i", i);
        GetSwitch(&r.on, "!music", key, "on");
        std::snprintf(key, sizeof key, "reverb%imix", i);
        GetFloat(&r.mix, "!music", key);
        r.mix = Clamp(r.mix, -96.0f, 0.0f);
        std::snprintf(key, sizeof key, "reverb%itime", i);
        GetFloat(&r.time, "!music", key);
        r.time = Clamp(r.time, 0.001f, 3000.0f);
        ++track;
    }
    c.trackCount = track;
    // With all 8 tracks present track is 8, the spare ninth entry of both arrays.
    c.musicFile[track][0] = '\0';
    c.musicTitle[track][0] = '\0';
}

bool IsLineEnd(int c) {
    return c == '\r' || c == '\n';
}

}  // namespace

int GetConfigValue(char* out, const char* section, const char* key) {
    if (!out) return 0;
    out[0] = '\0';
    if (!section || !key) return 0;
    for (int i = 0; i < g_config.count; ++i) {
        const ConfigLine& line = g_config.lines[i];
        if (NameEqualNoCase(line.section, section) && NameEqualNoCase(line.key, key)) {
            CopyCut(out, line.value);
            return 1;
        }
    }
    return 0;
}

// The table is cleared only once the file is open and its encoding accepted, so a return of 0
// leaves the earlier table and settings as they were.
int ReadConfig(std::string* problem) {
    if (problem) problem->clear();
    VFilePtr file(VOpen("vork.cfg", "rb"));
    if (!file) return 0;
    // A file in UTF-8 with its mark is read from its Windows-1252 form; one in UTF-16 not at all.
    unsigned char start[4] = {};
    int got = VRead(start, 1, sizeof start, file.get());
    TextEncoding encoding = TextFileEncoding(start, got > 0 ? size_t(got) : 0);
    // The encoding test consumed up to four bytes; the reading starts again at the first.
    VSeek(file.get(), 0, SEEK_SET);
    if (encoding == TEXT_UTF16) {
        if (problem) *problem = std::string("vork.cfg ") + kUtf16Refusal;
        return 0;
    }
    if (encoding == TEXT_UTF8_BOM) {
        std::vector<unsigned char> bytes;
        file.reset();
        if (!VLoadFile("vork.cfg", &bytes) || !ReaderTextOf(&bytes)) return 0;
        file.reset(VOpenMemory(bytes));
        if (!file) return 0;
    }
    VFile* f = file.get();
    // Taken after the possible switch to a memory file, since the loop below tests for the end by
    // the kind of file.
    bool disk = f->kind == VFILE_STDIO;
    g_config.count = 0;
    int lineNumber = 0;
    char word[kWordBuffer];
    char section[kWordBuffer];
    std::string value;
    while (!VEof(f)) {
        section[0] = '\0';
        VScanf(f, "%1023s", section);
        // Only white space was left: no further line.
        if (section[0] == '\0') break;
        ++lineNumber;
        word[0] = '\0';
        VScanf(f, "%1023s", word);

        int c = VGetc(f);
        while (c == ' ' || c == '\t') c = VGetc(f);
        value.clear();
        for (;;) {
            // Disk files are tested for EOF; for others a zero character counts as the end only
            // when VEof agrees.
            if (disk ? c == EOF : (c == 0 && VEof(f))) break;
            if (IsLineEnd(c)) break;
            value.push_back(static_cast<char>(c));
            if (!disk && VEof(f)) break;
            c = VGetc(f);
        }

        // Tested before the write, so entry 513 is dropped and the 512 already stored are still
        // applied.
        if (g_config.count >= kConfigMaxLines) {
            std::fprintf(stderr, "vork.cfg: more than %d lines, the rest is ignored\n", kConfigMaxLines);
            break;
        }
        ConfigLine& line = g_config.lines[g_config.count];
        StoreWord(line.section, section, lineNumber, "section");
        StoreWord(line.key, word, lineNumber, "key");
        StoreWord(line.value, value.c_str(), lineNumber, "value");
        ++g_config.count;
    }
    file.reset();
    ApplyConfig();
    return 1;
}

void ApplyConfig() {
    ConfigValues& c = g_config;
    // Assigns just the settings half; the table that the lookups below read stays.
    c = ConfigValues{};
    ApplyMusic(c);
    GetInt(&c.musicDuration, "!music", "duration");
    GetText(c.soundArticle, "!sound", "article");
    GetText(c.soundPage, "!sound", "page");
    GetText(c.soundBack, "!sound", "back");
    GetIntWithin(&c.splashPause, "!splash", "pause", -kPauseLimit, kPauseLimit);
    GetIntWithin(&c.titlePause, "!titlepic", "pause", -kPauseLimit, kPauseLimit);
    GetText(c.titleFile, "!titlepic", "file");
    GetColor(&c.menuColor, "!menu", "menucolor");
    GetColor(&c.selColor, "!menu", "selcolor");
    GetIntWithin(&c.menuX, "!menu", "x", -kPositionLimit, kPositionLimit);
    GetIntWithin(&c.menuY, "!menu", "y", -kPositionLimit, kPositionLimit);
    GetText(c.outro3ds, "!outro", "3ds");
    GetText(c.outro3vs, "!outro", "3vs");
    char back[kConfigTextSize];
    if (Lookup(back, "!outro", "back")) {
        // The word has to be tested before the hex scan, which handles colour values only.
        if (NameEqualNoCase(back, "none"))
            c.outroBack = -1;
        else
            ScanHex(back, &c.outroBack);
    }
    GetInt(&c.outroSpeed, "!outro", "speed");
    GetInt(&c.outroBorder, "!outro", "border");
    if (c.outroSpeed < 1) c.outroSpeed = 1;
    GetSwitch(&c.outroBlur, "!outro", "blur", "true");
    GetSwitch(&c.devSpace, "!dev", "space", "true");
    GetText(c.splashFile, "!splash", "file");
    GetIntWithin(&c.clockX, "!clock", "x", -kPositionLimit, kPositionLimit);
    GetIntWithin(&c.clockY, "!clock", "y", -kPositionLimit, kPositionLimit);
    GetColor(&c.backDark, "!backdark", "color");
    GetFloat(&c.xfadeTime, "!xfade", "time");
    GetSwitch(&c.outroLowq, "!outro", "lowq", "true");
    GetText(c.outroScroller, "!outro", "scroller");
    GetText(c.hiddenTune, "!hidden", "tune");
    GetSwitch(&c.auaOverflowMessage, "!aua", "overflmsg", "true");
}
