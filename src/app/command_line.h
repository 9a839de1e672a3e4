// The command line. Options change this run only; nothing here is stored.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    int showHelp = 0;
    int showVersion = 0;
    std::string issueDir;  // run inside this folder; empty = the current one
    int windowed = -1;     // -1 = as stored, 0 = full screen, 1 = window
    int colorDepth = 0;    // 0 = as stored, else 16, 24 or 32
    int sound = -1;        // -1 = as stored, 0 = off, 1 = on
    // --setup, or anything that is not one of the options: the setup dialog is shown.
    int setupForced = 0;
    std::vector<std::string> unrecognised;  // what made setupForced besides --setup
};

extern CommandLine g_commandLine;

// Reads argv[1..argc-1] into out; never fails, unrecognised words only force the setup.
void ParseCommandLine(int argc, const char* const* argv, CommandLine* out);
// Overwrites the value of every --password in place, so that the process list no
// longer shows it. Call after ParseCommandLine.
void HidePasswordArguments(int argc, char** argv);
// The options, one line each, for --help.
const char* UsageText();
// One line that names the options, printed after an unrecognised one.
const char* UsageLine();
// Puts the display and sound overrides into the application state.
void ApplyCommandLineOverrides(const CommandLine& line);
