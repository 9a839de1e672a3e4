/*
 * Finds the folders where the reader's files go, creates them and writes new files into them. The
 * folder lookup tries one source after another and takes the first usable answer, with a folder
 * under home as the last resort. An empty string passed between the helpers means that a source
 * gave nothing. Nothing is cached, so a change in the environment or the user-dirs file shows at
 * the next lookup.
 */
#include "platform/user_folders.h"

#if defined(_WIN32)
// windows.h first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on
#include "platform/wide_text.h"
#endif

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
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
    // A relative XDG_CONFIG_HOME is passed over, as the base directory specification asks;
    // otherwise the file found would depend on the current folder.
    if (config.empty() || config[0] != '/') {
        std::string home = HomeFolder();
        if (home.empty()) return {};
        config = home + "/.config";
    }
    return config + "/user-dirs.dirs";
}

// A file that can't be opened reads as empty text, in which no key is found, so UserFolder moves
// on to its next source.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// With home "/home/u", the line XDG_PICTURES_DIR="$HOME/Pics" loses its quotes, then the five
// characters of $HOME, and gives "/home/u/Pics". An unusable line is skipped without clearing
// found, so an earlier good value stands.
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
        // "$HOMES/x" fails the test for a slash after $HOME and, as it doesn't start with "/", is
        // rejected below.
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
#if defined(_WIN32)
    // The shell's own Documents and Pictures folders, wherever the user moved them.
    PWSTR known = nullptr;
    std::string shell;
    if (SHGetKnownFolderPath(kind == USER_PICTURES ? FOLDERID_Pictures : FOLDERID_Documents, 0, nullptr,
                             &known) == S_OK)
        shell = Utf8FromWide(known);
    CoTaskMemFree(known);
    (void)key;
    if (!shell.empty()) return shell;
#else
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
    // The result is ignored because create_directories also returns false when the folder was
    // already there; the check below settles it.
    fs::create_directories(path, error);
    return fs::is_directory(path, error) ? 1 : 0;
}

// With home "/home/u", "/home/u/a" becomes "~/a", while "/home/user" stays whole because no slash
// follows the prefix.
std::string ShortenedPath(const std::string& path) {
    const std::string home = HomeFolder();
    if (home.size() > 1 && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

int WriteNewFile(const std::string& path, const void* data, size_t size) {
    bool ok = true;
#if defined(_WIN32)
    // Windows has no links in the way; a name already there is left alone.
    std::error_code error;
    const fs::path target = fs::u8path(path);
    if (fs::exists(fs::symlink_status(target, error))) return 0;
    std::ofstream out(target, std::ios::binary);
    if (!out) return 0;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    ok = !out.fail();
#else
    // Created here or not at all: neither an existing file nor a link is written through.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (ok && done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        // A signal that came before any byte was written is no failure; a short write just moves
        // done on for the next round.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close stands first in the expression so that the descriptor is released even after a failed
    // write.
    ok = close(fd) == 0 && ok;
#endif
    // Reached once this call has opened the file itself, so a name refused above is not removed.
    if (!ok) std::remove(path.c_str());
    return ok ? 1 : 0;
}
