#include "platform/user_folders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
#if defined(_WIN32)
    return Environment("USERPROFILE");
#else
    return Environment("HOME");
#endif
}

std::string UserDirsFile() {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = HomeFolder();
        if (home.empty()) return {};
        config = home + "/.config";
    }
    return config + "/user-dirs.dirs";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string UserDirsValue(const std::string& text, const char* key, const std::string& home) {
    const std::string name = std::string(key) + "=";
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, name.size(), name) != 0) continue;
        std::string value = line.substr(first + name.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        // The file's own form: "$HOME/Folder" or an absolute path, in double quotes.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;  // the last line wins, as when the shell reads the file
    }
    return found;
}

std::string UserFolder(UserFolderKind kind) {
    const char* key = kind == USER_PICTURES ? "XDG_PICTURES_DIR" : "XDG_DOCUMENTS_DIR";
    const std::string home = HomeFolder();
#if !defined(_WIN32)
    std::string file = UserDirsFile();
    if (!file.empty()) {
        std::string value = UserDirsValue(ReadText(file), key, home);
        if (!value.empty()) return value;
    }
    std::string variable = Environment(key);
    if (!variable.empty() && variable[0] == '/') return variable;
#endif
    if (home.empty()) return {};
    return home + (kind == USER_PICTURES ? "/Pictures" : "/Documents");
}

int MakeFolders(const std::string& path) {
    if (path.empty()) return 0;
    std::error_code error;
    fs::create_directories(path, error);
    return fs::is_directory(path, error) ? 1 : 0;
}

std::string ShortenedPath(const std::string& path) {
    const std::string home = HomeFolder();
    if (home.size() > 1 && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

int WriteNewFile(const std::string& path, const void* data, size_t size) {
    // "x": created here or not at all, so neither an existing file nor a link is written through.
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) return 0;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok ? 1 : 0;
}
