// The reader's stored settings: a small "name=value" file under the XDG config folder
// ($XDG_CONFIG_HOME/vork/settings, else ~/.config/vork/settings).
#pragma once

#include <string>
#include <utility>
#include <vector>

using SettingsValues = std::vector<std::pair<std::string, std::string>>;

// Full path of the settings file; empty when no config folder can be named.
std::string SettingsFilePath();

// Reads every well-formed "name=value" line in file order; malformed lines are skipped.
// Returns 0 when the file cannot be opened.
int ReadSettingsFile(SettingsValues& values);

// Writes the values atomically (a temporary file renamed over the old one), readable
// only by the user. Returns 0 when nothing could be stored.
int WriteSettingsFile(const SettingsValues& values);
