/*
 * Gives the data subcommands common messages, exit codes, file access and name checks. Usage
 * mistakes return 2 and other failures 1, so a subcommand can return the result directly. Writing
 * is handed on to the platform's file functions, with paths passed as UTF-8.
 */
#include "data_tool.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/files.h"

namespace fs = std::filesystem;

bool IsHelpOption(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

int UsageError(const char* command, const char* usage, const std::string& message) {
    std::fprintf(stderr, "vorktool %s: %s\nusage: %s\n", command, message.c_str(), usage);
    return 2;
}

int Failure(const char* command, const std::string& message) {
    std::fprintf(stderr, "vorktool %s: %s\n", command, message.c_str());
    return 1;
}

// Replaces what bytes held. An empty file is a success with no bytes.
bool ReadWholeFile(const fs::path& path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteNamedFile(const fs::path& path, const std::vector<unsigned char>& bytes, std::string* why) {
    return WriteNamedOutput(PathToUtf8(path).c_str(), bytes.data(), bytes.size(), why) != 0;
}

bool WriteFileReplacing(const fs::path& path, const std::vector<unsigned char>& bytes, std::string* why) {
    return WriteFileAtomically(PathToUtf8(path).c_str(), bytes.data(), bytes.size(), 0666, why) != 0;
}

bool WriteBelow(const fs::path& dir, const fs::path& relative, const std::vector<unsigned char>& bytes,
                std::string* why) {
    std::vector<std::string> parts;
    for (const auto& part : relative) parts.push_back(part.string());
    StagedFile staged;
    // The commit runs only after staging has succeeded; why is filled by whichever step fails.
    return StageFileBeneath(PathToUtf8(dir).c_str(), parts, bytes.data(), bytes.size(), 0666, &staged, why) &&
           CommitStagedFile(&staged, why);
}

bool SafeRelativePath(const std::string& name, fs::path* relative) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // Catches "C:name" as well as "C:\name".
    if (name.size() >= 2 && name[1] == ':') return false;
    fs::path result;
    std::string part;
    // Runs one step past the end so that the last part is handled like those before a separator.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            // Refused wherever it stands, even in "a/../b", which would stay below the folder.
            if (part == "..") return false;
            if (!part.empty() && part != ".") result /= part;
            part.clear();
        } else {
            part.push_back(name[i]);
        }
    }
    // A name such as "./" has no parts left. relative is set only on success.
    if (result.empty()) return false;
    *relative = result;
    return true;
}
