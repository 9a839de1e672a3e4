#include "app/settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app_state.h"
#include "core/fatal_error.h"
#include "data/archive.h"
#include "display/main_window.h"
#include "platform/settings_store.h"

namespace {

// Names as they stand in the file; the order is the order of reading and writing.
constexpr const char* kShowSetup = "Show setup";
constexpr const char* kBpp = "bpp";
constexpr const char* kWindowed = "windowed";
constexpr const char* kSound = "sound";
// The data file's password; the --password option and VORK_ARCHIVE_PASSWORD come first.
constexpr const char* kArchivePassword = "archive password";
// Lines only a person writes; the dialog keeps them as they are.
constexpr const char* kScaling = "scaling";
constexpr const char* kSaveFolder = "save folder";
// The main window as the last run left it.
constexpr const char* kWindowX = "window x";
constexpr const char* kWindowY = "window y";
constexpr const char* kWindowWidth = "window width";
constexpr const char* kWindowHeight = "window height";
constexpr const char* kWindowMaximized = "window maximized";

WindowPlacement g_storedPlacement;
int g_placementStored = 0;

// A stored value counts only when it is a whole 32-bit number.
bool ParseValue(const std::string& text, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > UINT_MAX) return false;
    out = static_cast<int>(static_cast<unsigned int>(v));
    return true;
}

void ReadInto(const SettingsValues& values, const char* name, int& field) {
    for (const auto& [key, value] : values) {
        if (key == name) {
            int v;
            if (ParseValue(value, v)) field = v;
            return;
        }
    }
}

}  // namespace

void ResetSettingsState() {
    g_storedPlacement = WindowPlacement{};
    g_placementStored = 0;
}

void LoadSettings() {
    g_placementStored = 0;
    g_app.showSetup = 1;
    g_app.colorDepth = 32;
    g_app.windowed = 0;
    SettingsValues values;
    std::string why;
    const int read = ReadSettingsFile(values, &why);
    if (read == SETTINGS_UNUSABLE)
        std::fprintf(stderr, "vork: the settings file %s is %s; the defaults are used\n",
                     SettingsFilePath().c_str(), why.c_str());
    if (read != SETTINGS_READ) return;
    ReadInto(values, kShowSetup, g_app.showSetup);
    ReadInto(values, kBpp, g_app.colorDepth);
    ReadInto(values, kWindowed, g_app.windowed);
    ReadInto(values, kSound, g_app.soundSetting);
    WindowPlacement place;
    ReadInto(values, kWindowX, place.x);
    ReadInto(values, kWindowY, place.y);
    ReadInto(values, kWindowWidth, place.width);
    ReadInto(values, kWindowHeight, place.height);
    ReadInto(values, kWindowMaximized, place.maximized);
    g_placementStored = place.width > 0 && place.height > 0;
    if (g_placementStored) g_storedPlacement = place;
    for (const auto& [key, value] : values) {
        if (key == kScaling && ScalingModeOfName(value.c_str()) >= 0)
            g_app.scaling = ScalingModeOfName(value.c_str());
        if (key == kSaveFolder) g_app.saveFolder = value;
    }
    if (ArchivePasswordIsSet() || std::getenv("VORK_ARCHIVE_PASSWORD")) return;
    for (const auto& [key, value] : values)
        if (key == kArchivePassword) {
            SetArchivePassword(value.c_str());
            break;
        }
}

int SaveSettings() {
    // Keep any other lines (such as the archive password) that the file already holds.
    SettingsValues old;
    ReadSettingsFile(old);
    SettingsValues values = {
        {kShowSetup, std::to_string(g_app.showSetup)},
        {kBpp, std::to_string(g_app.colorDepth)},
        {kWindowed, std::to_string(g_app.windowed)},
        {kSound, std::to_string(g_app.soundSetting)},
    };
    for (const auto& entry : old) {
        bool ours = false;
        for (const char* name : {kShowSetup, kBpp, kWindowed, kSound}) ours = ours || entry.first == name;
        if (!ours) values.push_back(entry);
    }
    std::string why;
    if (WriteSettingsFile(values, &why)) return 1;
    // The run goes on with the choices made; only the next start will not know them.
    const std::string text = "The settings could not be stored in " + SettingsFilePath() + " (" + why +
                             ").\nThis run uses them; the next start will not.";
    ShowReaderMessage("Vork", text.c_str());
    return 0;
}

int StoredWindowPlacement(WindowPlacement* out) {
    if (!g_placementStored) return 0;
    *out = g_storedPlacement;
    return 1;
}

void StoreWindowState(int windowedFromCommandLine) {
    WindowPlacement place;
    // Only windows with a place of their own (not a browser's canvas) are kept.
    if (!CurrentWindowPlacement(&place)) return;
    SettingsValues values;
    if (ReadSettingsFile(values) == SETTINGS_UNUSABLE) return;  // never over a file we could not read
    auto set = [&values](const char* name, int value) {
        for (auto& entry : values) {
            if (entry.first == name) {
                entry.second = std::to_string(value);
                return;
            }
        }
        values.emplace_back(name, std::to_string(value));
    };
    set(kWindowX, place.x);
    set(kWindowY, place.y);
    set(kWindowWidth, place.width);
    set(kWindowHeight, place.height);
    set(kWindowMaximized, place.maximized);
    if (!windowedFromCommandLine) set(kWindowed, WindowIsFullscreen() ? 0 : 1);
    std::string why;
    if (!WriteSettingsFile(values, &why))
        std::fprintf(stderr, "vork: the window's place could not be kept in %s (%s)\n",
                     SettingsFilePath().c_str(), why.c_str());
}
