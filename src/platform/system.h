// Small operating-system services.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// 1 where the page around the program chooses the issue to read (the browser), so that the
// reader shows no library of its own; 0 on desktops.
int PageChoosesTheIssue();

// The Windows directory on Windows (UTF-8, at most 999 bytes, as start-up stores it);
// elsewhere empty, since fonts come from the fixed table and fontconfig. Looked up at the
// first call and kept.
const char* WindowsDirectory();
// 1 when the current folder is now path.
int ChangeDirectory(const char* path);
// Gives the host a turn. A browser paints and delivers input only while our code waits,
// so every presented frame comes through here, and waits there for the browser's next
// paint (one frame composed per frame shown); elsewhere it does nothing.
void HostYield();
// On Windows, sends standard output and error to the console the program was started
// from, unless they are redirected; elsewhere nothing.
void AttachCallerConsole();
// What main returns. In a browser main has long returned to the page when the reader
// ends (its loops yield through asyncify), so the status is handed to the page here;
// elsewhere it is status itself.
int EndProgram(int status);

// The program's command line as UTF-8 words (on Windows taken from the wide command line).
// argv() stays valid and writable while the object lives. Made once, in main: while it
// lives, ConcealProgramArgument reaches the command line that the system shows.
class ProgramArguments {
  public:
    ProgramArguments(int argc, char** argv);
    ~ProgramArguments();
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    friend void ConcealProgramArgument(int index, size_t from);
    void Publish();  // points argv() at the words and makes this the program's own
    static ProgramArguments* current_;
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
    char** systemArgv_ = nullptr;  // POSIX: the argv that the process list reads
    // Windows: where each word stands in the command line buffer, [begin, end).
    std::vector<std::pair<size_t, size_t>> spans_;
};

// Overwrites word index of the command line that the process list shows (argv off
// Windows, the buffer behind GetCommandLineW on Windows) with 'x' from its character
// from onwards, so that a secret given there is no longer shown. Nothing without a
// ProgramArguments, or when index is not one of its words.
void ConcealProgramArgument(int index, size_t from);

// Windows only: where the words of a Windows command line stand, [begin, end), split as
// CommandLineToArgvW splits it.
std::vector<std::pair<size_t, size_t>> CommandLineWordSpans(const wchar_t* line);

// Words for the help text that differ by system: where the full description is read
// ("vork(1)"; on Windows the README.txt beside vork.exe), and the documents folder that
// saved articles go to by default, spelled as the system spells it.
const char* ManualReference();
const char* DefaultSaveFolderShown();
