/*
 * Copies the process's environ array into strings, stopping at its closing null pointer.
 */
#include <unistd.h>

#include "environment.h"

namespace vtest {

std::vector<std::string> EnvironmentEntries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

}  // namespace vtest
