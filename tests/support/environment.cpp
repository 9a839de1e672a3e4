/*
 * Records the environment on the first call and on later ones undoes what has changed: added
 * variables are removed, altered or missing ones set again. The first call must therefore come
 * before a test sets anything.
 */
#include "environment.h"

#include <map>

#include "portable.h"

namespace vtest {

namespace {

std::map<std::string, std::string> Variables() {
    std::map<std::string, std::string> variables;
    for (const std::string& entry : EnvironmentEntries()) {
        const size_t equals = entry.find('=');
        // Windows keeps the current folder of each drive as "=C:=C:\...": not a variable.
        if (equals == std::string::npos || equals == 0) continue;
        variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
}

}  // namespace

void RestoreStartEnvironment() {
    static const std::map<std::string, std::string> start = Variables();
    // The loop walks a copy, so unsetting variables doesn't disturb it.
    for (const auto& [name, value] : Variables())
        if (!start.count(name)) unsetenv(name.c_str());
    const std::map<std::string, std::string> now = Variables();
    for (const auto& [name, value] : start) {
        auto found = now.find(name);
        // Variables that still have their value are left untouched.
        if (found == now.end() || found->second != value) setenv(name.c_str(), value.c_str(), 1);
    }
}

}  // namespace vtest
