// The reader's stored settings: a small "name=value" file under the XDG config folder
// ($XDG_CONFIG_HOME/vork/settings, else ~/.config/vork/settings).
#pragma once

#include <string>
#include <utility>
#include <vector>

using SettingsValues = std::vector<std::pair<std::string, std::string>>;

// Full path of the settings file; empty when no config folder can be named.
std::string SettingsFilePath();

// The largest settings file read; the real one holds a few short lines.
constexpr long kSettingsFileMax = 64 * 1024;

enum { SETTINGS_UNUSABLE = -1, SETTINGS_MISSING = 0, SETTINGS_READ = 1 };

// Reads every well-formed "name=value" line in file order; malformed lines are skipped.
// SETTINGS_MISSING when there is no file; SETTINGS_UNUSABLE, with the reason in why, when
// it is not a regular file (a FIFO, a device) or larger than kSettingsFileMax: it is
// never waited on nor read without end.
int ReadSettingsFile(SettingsValues& values, std::string* why = nullptr);

// Writes the values atomically (a temporary file renamed over the old one), readable
// only by the user; temporaries that killed runs left are removed first. Returns 0 when
// nothing could be stored, with the reason in why.
int WriteSettingsFile(const SettingsValues& values, std::string* why = nullptr);

// Small files the reader keeps beside the settings file (the issues read last), read and
// written with the same care: a regular file of at most kSettingsFileMax bytes, replaced
// atomically and readable only by the user. The path is empty when no config folder can
// be named.
std::string SettingsSideFilePath(const char* name);
int ReadSettingsSideFile(const char* name, std::string* text, std::string* why = nullptr);
int WriteSettingsSideFile(const char* name, const std::string& text, std::string* why = nullptr);
