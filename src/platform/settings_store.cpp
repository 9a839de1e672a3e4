// The settings file's format and its atomic save, the same everywhere; where it lives and
// how it is read safely are in settings_store_posix.cpp and settings_store_windows.cpp.
#include "platform/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/platform_seam.h"
#include "platform/user_folders.h"

// The empty check matters: joined to no folder, the name would become "/settings" on POSIX, a file
// at the root.
std::string SettingsFilePath() {
    std::string folder = SettingsFolder();
    return folder.empty() ? std::string() : folder + kSettingsSeparator + "settings";
}

int ReadSettingsFile(SettingsValues& values, std::string* why) {
    // Cleared before any return, so that a missing or unusable file leaves nothing from an earlier
    // call.
    values.clear();
    std::string path = SettingsFilePath();
    if (path.empty()) return SETTINGS_MISSING;
    std::string text;
    int result = ReadSmallRegularFile(path, &text, why);
    if (result != SETTINGS_READ) return result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed; without this a file with CRLF ends would give values
        // ending in a carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The first "=" splits the line, so "a=b=c" gives "a" and "b=c", and "a=" gives an empty
        // value. A name used twice is kept twice, in file order.
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return SETTINGS_READ;
}

int WriteSettingsFile(const SettingsValues& values, std::string* why) {
    std::string folder = SettingsFolder();
    if (folder.empty()) {
        if (why) *why = NoSettingsFolderReason();
        return 0;
    }
    // The reason is taken from errno, so no other call may come between the failure and strerror.
    if (!MakeFolders(folder, 1)) {
        if (why) *why = std::string("cannot make the folder: ") + std::strerror(errno);
        return 0;
    }
    // The text is built from values alone: comments and malformed lines of the old file do not
    // survive a save. ReadSettingsFile skips this heading because of its "#".
    std::string text = "# Vork reader settings, written by vork\n";
    for (const auto& [name, value] : values) {
        // A pair that would read back differently is left out, and the save goes on: the name
        // "a=b" would return as "a", and a line break would begin another line.
        if (name.find_first_of("=\n\r") != std::string::npos ||
            value.find_first_of("\n\r") != std::string::npos)
            continue;
        text += name + "=" + value + "\n";
    }
    std::string path = folder + kSettingsSeparator + "settings";
    // A kill during an earlier save can leave its temporary, a full copy with the password.
    RemoveStaleTemporaries(path.c_str());
    int stored = WriteThroughLinkAtomically(path.c_str(), text.data(), text.size(), 0600, why);
    // Told only after a successful save, since the browser's page copies the file at this point.
    if (stored) SettingsStored(path);
    return stored;
}

std::string SettingsSideFilePath(const char* name) {
    std::string folder = SettingsFolder();
    return folder.empty() ? std::string() : folder + kSettingsSeparator + name;
}

// text must not be null, while why may be. The content is returned as it stands, without parsing.
int ReadSettingsSideFile(const char* name, std::string* text, std::string* why) {
    text->clear();
    std::string path = SettingsSideFilePath(name);
    if (path.empty()) return SETTINGS_MISSING;
    return ReadSmallRegularFile(path, text, why);
}

int WriteSettingsSideFile(const char* name, const std::string& text, std::string* why) {
    std::string folder = SettingsFolder();
    if (folder.empty()) {
        if (why) *why = NoSettingsFolderReason();
        return 0;
    }
    if (!MakeFolders(folder, 1)) {
        if (why) *why = std::string("cannot make the folder: ") + std::strerror(errno);
        return 0;
    }
    std::string path = folder + kSettingsSeparator + name;
    RemoveStaleTemporaries(path.c_str());
    return WriteThroughLinkAtomically(path.c_str(), text.data(), text.size(), 0600, why);
}
