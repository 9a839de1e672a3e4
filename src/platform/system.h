// Small operating-system services.
#pragma once

#include <string>
#include <vector>

// The Windows directory on Windows (UTF-8); elsewhere empty, since fonts come from fontconfig.
void SystemDirectory(char* buffer, int size);
// 1 when the current folder is now path.
int ChangeDirectory(const char* path);
// Gives the host a turn. A browser paints and delivers input only while our code waits,
// so every presented frame comes through here; elsewhere it does nothing.
void HostYield();
// On Windows, sends standard output and error to the console the program was started
// from, unless they are redirected; elsewhere nothing.
void AttachCallerConsole();
// What main returns. In a browser main has long returned to the page when the reader
// ends (its loops yield through asyncify), so the status is handed to the page here;
// elsewhere it is status itself.
int EndProgram(int status);

// The program's command line as UTF-8 words (on Windows taken from the wide command line).
// argv() stays valid and writable while the object lives.
class ProgramArguments {
  public:
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};
