/*
 * Builds the sorted list of files that an issue is read from, and runs the registered check
 * command ahead of publishing. The list comes from one pass over the issue folder and one over
 * each data folder in it, both through the same filter and without going deeper. The first error
 * ends the search with false, and the vector may then hold part of the list.
 */
#include "issue_files.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "command.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool CollectFolder(const fs::path& issue, const fs::path& folder, std::vector<fs::path>* files) {
    std::error_code ec;
    for (fs::directory_iterator it(issue / folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code kind;
        // is_regular_file follows a link to its target, so links need a test of their own.
        if (name.empty() || name[0] == '.' || it->is_symlink(kind) || !it->is_regular_file(kind)) continue;
        files->push_back(folder / it->path().filename());
    }
    return !ec;
}

}  // namespace

bool CollectIssueFiles(const fs::path& issue, std::vector<fs::path>* files) {
    if (!CollectFolder(issue, fs::path(), files)) return false;
    std::error_code ec;
    for (fs::directory_iterator it(issue, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        std::string name = it->path().filename().string();
        // The reader's loose lookup finds data/ in any letter case.
        if (Lower(name) == "data" && !it->is_symlink(kind) && it->is_directory(kind) &&
            !CollectFolder(issue, name, files))
            return false;
    }
    std::sort(files->begin(), files->end());
    return !ec;
}

int RunCheckFirst(const fs::path& issue) {
    for (const VorkToolCommand& c : RegisteredCommands()) {
        if (std::string(c.name) == "check") {
            std::error_code ec;
            fs::path here = fs::current_path(ec);
            int rc = c.run({issue.string()});
            // Puts the working directory back, so the caller's relative paths still hold whatever
            // the command did.
            fs::current_path(here, ec);
            return rc;
        }
    }
    return 0;
}
