// The few POSIX calls the tests use, in a form that also works in the Windows build
// (which the suite runs under Wine): environment variables and fresh scratch folders.
#pragma once

#include <cstdlib>

#ifdef _WIN32
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    // Windows has no empty variables: an empty value removes it, which is what the
    // program reads from an empty one as well.
    return _putenv_s(name, value ? value : "");
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

// As POSIX mkdtemp: the trailing XXXXXX become random letters and the folder is made.
inline char* mkdtemp(char* pattern) {
    size_t n = std::strlen(pattern);
    if (n < 6 || std::strcmp(pattern + n - 6, "XXXXXX") != 0) return nullptr;
    static std::mt19937 random{std::random_device{}()};
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path(), ec);
    for (int attempt = 0; attempt < 100; attempt++) {
        for (size_t i = n - 6; i < n; i++) pattern[i] = letters[random() % (sizeof letters - 1)];
        if (std::filesystem::create_directory(pattern, ec)) return pattern;
    }
    return nullptr;
}
#endif

#include <string>

namespace vtest {

// Runs program with args (each already quoted as needed) through the system's shell,
// optionally with one environment variable set for it. Its output goes to outFile and its
// error output to errFile (empty: thrown away; "&1": with the output). The exit code, or -1.
int RunProgram(const std::string& program, const std::string& args, const std::string& outFile = "",
               const std::string& errFile = "", const std::string& envName = "",
               const std::string& envValue = "");

// Makes link a symbolic link to target; 1 only when the system really made one (Wine 8
// reports success but writes a plain file).
int MakeSymlink(const std::string& target, const std::string& link);

}  // namespace vtest
