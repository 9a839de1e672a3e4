#include "portable.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace vtest {

namespace {

std::string Redirect(const char* stream, const std::string& file) {
#ifdef _WIN32
    const char* null = "NUL";
#else
    const char* null = "/dev/null";
#endif
    if (file.empty()) return std::string(" ") + stream + "> " + null;
    if (file == "&1") return std::string(" ") + stream + ">&1";
    return std::string(" ") + stream + "> \"" + file + "\"";
}

}  // namespace

int RunProgram(const std::string& program, const std::string& args, const std::string& outFile,
               const std::string& errFile, const std::string& envName, const std::string& envValue) {
    // Both thrown away: one open of the null device for both. cmd opens NUL without write
    // sharing, so a second "2> NUL" on the same line fails ("Sharing violation." under Wine).
    const bool bothAway = outFile.empty() && errFile.empty();
    std::string redirects = Redirect("", outFile) + (bothAway ? " 2>&1" : Redirect("2", errFile));
#ifdef _WIN32
    // cmd.exe: the variable set for this line only, the program by its Windows path, and the
    // whole line in one more pair of quotes, which cmd /c takes off again.
    std::string line;
    if (!envName.empty()) line = "set \"" + envName + "=" + envValue + "\"&& ";
    line += "\"" + std::filesystem::absolute(program).string() + "\" " + args + redirects;
    return std::system(("\"" + line + "\"").c_str());
#else
    std::string line;
    if (!envName.empty()) line = envName + "=\"" + envValue + "\" ";
    line += "\"" + program + "\" " + args + redirects;
    int status = std::system(line.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

int MakeSymlink(const std::string& target, const std::string& link) {
    std::error_code ec;
#ifdef _WIN32
    // libstdc++ has no links on Windows; the system call, as an unprivileged user may.
    std::filesystem::path to(target), at(link);
    if (!CreateSymbolicLinkW(at.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) return 0;
    DWORD attributes = GetFileAttributesW(at.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 1;
#else
    std::filesystem::create_symlink(target, link, ec);
    if (ec) return 0;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) return 1;
#endif
    std::filesystem::remove(link, ec);
    return 0;
}

}  // namespace vtest
