// vork.cfg: the settings and table of contents, read once at start-up.
#pragma once

#include <string>

constexpr int kConfigMaxLines = 512;
constexpr int kConfigTextSize = 64;  // 63 characters and a zero
constexpr int kConfigMaxTracks = 8;

struct ConfigLine {
    char section[kConfigTextSize];
    char key[kConfigTextSize];
    char value[kConfigTextSize];
};

// The raw lines in file order; topics and articles are read from here directly.
struct ConfigTable {
    ConfigLine lines[kConfigMaxLines];
    int count;
};

struct ReverbSetting {
    int on = 0;
    float time = 1000.0f;  // ms
    float mix = 0.0f;      // dB
};

// The typed settings with their defaults.
struct ConfigValues {
    // Tracks 1..8 at index 0..7; the entry after the last track is empty.
    char musicFile[kConfigMaxTracks + 1][kConfigTextSize] = {};
    char musicTitle[kConfigMaxTracks + 1][kConfigTextSize] = {};
    ReverbSetting reverb[kConfigMaxTracks];
    int trackCount = 0;
    int musicDuration = 5;  // minutes

    char soundArticle[kConfigTextSize] = {};
    char soundPage[kConfigTextSize] = {};
    char soundBack[kConfigTextSize] = {};

    char splashFile[kConfigTextSize] = {};
    int splashPause = 5;  // seconds
    char titleFile[kConfigTextSize] = {};
    int titlePause = 5;      // seconds
    float xfadeTime = 0.5f;  // seconds

    int menuColor = 0x14283C;
    int selColor = 0x3C4650;
    int menuX = 320;
    int menuY = 240;
    int clockX = 611;
    int clockY = 427;
    int backDark = 0x1E1E1E;

    char outro3ds[kConfigTextSize] = {};
    char outro3vs[kConfigTextSize] = {};
    int outroBack = 0;     // -1: no background colour
    int outroSpeed = 100;  // percent, at least 1
    int outroBorder = 60;
    int outroBlur = 0;
    int outroLowq = 0;
    char outroScroller[kConfigTextSize] = {};

    int devSpace = 0;
    char hiddenTune[kConfigTextSize] = {};
    int auaOverflowMessage = 0;
};

struct ConfigSettings : ConfigTable, ConfigValues {};

// The table (lines, count) and the typed settings in one place.
extern ConfigSettings g_config;
// Same object, for code that reads the typed settings.
extern ConfigSettings& g_settings;

// An empty table and every setting at its default, as before ReadConfig.
void ResetConfigState();

// Reads vork.cfg through the file layer and applies it; 0 when it does not open or is in
// an encoding the reader does not read (UTF-16), which problem then names.
int ReadConfig(std::string* problem = nullptr);
// First line whose section and key match without case: 1 and its value in out (which
// holds kConfigTextSize bytes); else out is empty and the result 0.
int GetConfigValue(char* out, const char* section, const char* key);
// Fills the typed settings from the table.
void ApplyConfig();
