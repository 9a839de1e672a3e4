// The data folders' shared part; DataFolders itself is in data_dirs_posix.cpp and
// data_dirs_windows.cpp.
#include "platform/data_dirs.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    // The text is SDL's allocation and must be freed once copied. The trimming below stops at one
    // character, so a program in the root folder still gives "/" and not an empty string.
    std::string folder = base;
    SDL_free(base);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string InstalledShareFolder() {
    std::string program = ProgramFolder();
    if (program.empty()) return {};
    // Worked out on the text alone: /opt/app/bin gives /opt/app/share. Links are not followed, and
    // the folder need not exist.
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
    // The error-code forms keep an unreadable folder from throwing; an error partway ends the
    // listing with the names found so far.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from `error`, so one entry whose kind cannot be read is passed over without
        // ending the loop.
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
