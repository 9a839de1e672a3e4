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
    int scaling = -1;      // -1 = as stored, else a SCALING_ mode of the display
    int windowScale = 0;   // 0 = what fits the desktop, else the window's multiple of 640 x 480
    std::string saveDir;   // saved articles go below this folder; empty = as stored
    // --dev: the preview of an issue in the making (its source folder, watched for changes).
    int dev = 0;
    // --article TOPIC[/N[/PAGE]]: where the preview opens; N and PAGE count from 1.
    std::string articleTopic;  // empty = the menu
    int articleNumber = 1;
    int articlePage = 1;
    std::string audioDevice;  // the sound output by name; empty = the system's default
    int listAudioDevices = 0;
    int listIssues = 0;
    // --setup, or a plain word that is not an option nor an issue: the setup dialog is shown.
    int setupForced = 0;
    std::vector<std::string> unrecognised;  // the plain words that forced the setup
    // A misused option ("unknown option '--x'", "--issue needs a folder"); empty when none.
    std::string usageError;
};

extern CommandLine g_commandLine;

// Reads argv[1..argc-1] into out; the first misused option lands in usageError. A plain
// word that names an issue (its folder, its vork.cfg or a zip of it) is the issue to read,
// as --issue would be; other plain words only force the setup.
void ParseCommandLine(int argc, const char* const* argv, CommandLine* out);
// Overwrites the value of every --password in place, and in the command line that the
// system shows (ConcealProgramArgument), so that the process list no longer shows it.
// Call after ParseCommandLine.
void HidePasswordArguments(int argc, char** argv);
// The options, one line each, for --help.
const char* UsageText();
// One line that names the options, printed after a misused one.
const char* UsageLine();
// Puts the display and sound overrides into the application state.
void ApplyCommandLineOverrides(const CommandLine& line);
