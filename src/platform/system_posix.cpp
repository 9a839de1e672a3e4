// System services on POSIX systems (the browser's runtime included).
#include <unistd.h>

#include <cstring>

#include "platform/system.h"

const char* WindowsDirectory() {
    return "";
}

int ChangeDirectory(const char* path) {
    if (!path || !*path) return 0;
    return chdir(path) == 0;
}

void AttachCallerConsole() {}

ProgramArguments::ProgramArguments(int argc, char** argv) {
    // A null entry becomes an empty word, so that an index means the same argument in words_ and
    // in systemArgv_.
    for (int i = 0; i < argc; i++) words_.emplace_back(argv[i] ? argv[i] : "");
    systemArgv_ = argv;
    Publish();
}

void ConcealProgramArgument(int index, size_t from) {
    ProgramArguments* program = ProgramArguments::current_;
    if (!program || index < 0 || index >= program->argc()) return;
    char* word = program->systemArgv_ ? program->systemArgv_[index] : nullptr;
    if (!word) return;
    const size_t length = std::strlen(word);
    // Overwritten in place, so the length and the closing zero stay: "--key=abc" with from 6
    // becomes "--key=xxx". The copies in words_ keep the real text for argv().
    if (from < length) std::memset(word + from, 'x', length - from);
}

const char* ManualReference() {
    return "vork(1)";
}

const char* DefaultSaveFolderShown() {
    return "Documents/Vork";
}
