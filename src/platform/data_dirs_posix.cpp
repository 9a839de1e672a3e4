// Installed data on POSIX systems: the XDG base directories.
#include <cstdlib>

#include "platform/data_dirs.h"

namespace {

// An unset variable and an empty one look the same to the callers, so both lead to the defaults.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void AddAbsolute(std::vector<std::string>* out, const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') out->push_back(folder);
}

}  // namespace

std::vector<std::string> DataFolders() {
    std::vector<std::string> out;
    std::string home = Variable("XDG_DATA_HOME");
    if (home.empty() && !Variable("HOME").empty()) home = Variable("HOME") + "/.local/share";
    AddAbsolute(&out, home);
    std::string dirs = Variable("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    // The last piece has no colon after it, so its end is the end of the text and start then moves
    // past it: "/a:/b" gives /a and /b. Empty pieces, as in "/a::/b", are dropped by AddAbsolute.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        AddAbsolute(&out, dirs.substr(start, end - start));
        start = end + 1;
    }
    return out;
}
