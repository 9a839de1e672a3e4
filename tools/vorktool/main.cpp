// vorktool: the companion command for issue makers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"

namespace {
// The list lives inside a function because commands register themselves during static
// initialisation, in no fixed order between source files: the first call builds it, whichever file
// makes that call.
std::vector<VorkToolCommand>& Commands() {
    static std::vector<VorkToolCommand> commands;
    return commands;
}

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: vorktool COMMAND [ARGS...]\n\ncommands:\n");
    // Sorts a copy: registration order depends on the build, and the shared list stays as it is.
    auto sorted = Commands();
    std::sort(sorted.begin(), sorted.end(), [](const VorkToolCommand& a, const VorkToolCommand& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    for (const auto& c : sorted) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'vorktool COMMAND --help' describes one command.\n");
}
}  // namespace

// Returns true so that a namespace-scope constant can be initialised with the call, which makes it
// run at start-up.
bool RegisterCommand(const VorkToolCommand& command) {
    Commands().push_back(command);
    return true;
}

const std::vector<VorkToolCommand>& RegisteredCommands() {
    return Commands();
}

int RunRegisteredCommand(const char* name, const std::vector<std::string>& args) {
    for (const auto& c : Commands())
        if (std::strcmp(c.name, name) == 0) return c.run(args);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("vorktool %s\n", VORK_VERSION);
        return 0;
    }
    for (const auto& c : Commands()) {
        // Leaves out the program and command names, so args[0] is the command's own first
        // argument.
        if (name == c.name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "vorktool: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
