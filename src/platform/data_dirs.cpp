/*
 * Finds folders from the environment, SDL and the file system, and answers simple questions about
 * paths. Failed lookups come back as empty strings, shorter lists or 0, with the filesystem
 * queries reporting through error codes.
 */
#include "platform/data_dirs.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Unset and empty variables look the same to the caller, so both lead to the default.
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
#if !defined(_WIN32)
    std::string home = Variable("XDG_DATA_HOME");
    if (home.empty() && !Variable("HOME").empty()) home = Variable("HOME") + "/.local/share";
    AddAbsolute(&out, home);
    std::string dirs = Variable("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    // For "/a:/b" the pieces start at 0 and 3, and the next start, 6, is past the size 5 and ends
    // the loop. Empty pieces are dropped by AddAbsolute.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        AddAbsolute(&out, dirs.substr(start, end - start));
        start = end + 1;
    }
#endif
    return out;
}

std::string ProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = base;
    // SDL allocated the path, so it is freed here once folder holds a copy.
    SDL_free(base);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string InstalledShareFolder() {
    std::string program = ProgramFolder();
    if (program.empty()) return {};
    // Works on the text alone: /opt/x/bin gives /opt/x/share, whether or not that folder exists.
    return (fs::path(program) / ".." / "share").lexically_normal().string();
}

std::string CurrentFolder() {
    std::error_code error;
    fs::path here = fs::current_path(error);
    return error ? std::string() : here.string();
}

std::vector<std::string> SubfolderNames(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        // Has its own error code, so an entry whose kind can't be read is skipped without ending
        // the loop.
        std::error_code kindError;
        if (it->is_directory(kindError)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int IsRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) ? 1 : 0;
}

int IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error) ? 1 : 0;
}

std::string ParentFolder(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}
