// Subcommands of vorktool register themselves here, one source file each.
#pragma once

#include <string>
#include <vector>

struct VorkToolCommand {
    const char* name;
    const char* summary;                               // one line for "vorktool --help"
    int (*run)(const std::vector<std::string>& args);  // args after the subcommand name
};

// Called from a static initialiser in each subcommand's file.
bool RegisterCommand(const VorkToolCommand& command);
const std::vector<VorkToolCommand>& RegisteredCommands();
// Runs another subcommand as if it were named on the command line; 2 when there is none.
int RunRegisteredCommand(const char* name, const std::vector<std::string>& args);
