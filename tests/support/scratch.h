// Scratch folders of the tests and benchmarks. Several suites share one machine, so a
// folder is named by the program's process id and what uses it (a test's suite and name),
// and is made empty when taken: no run ever removes or reads another run's files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vtest {

// Where the child that KilledDuringWrite starts on Windows finds its parent's process id:
// the child must work in its parent's folder.
inline constexpr char kParentPidVariable[] = "VORK_TEST_PARENT_PID";

// "prefix-PID-label", with every character of label other than a letter, a digit, '-' or
// '_' made '_' (a parameterised test's name holds '/'). A label of more than 40 characters
// keeps its first 32 and a hash of the whole, so that paths below the folder stay short
// (Windows' 260-character limit).
inline std::string ScratchName(const std::string& prefix, const std::string& label) {
    const char* parent = std::getenv(kParentPidVariable);
    std::string name = prefix + "-" + (parent && parent[0] ? parent : std::to_string(getpid())) + "-";
    std::string plainLabel;
    for (char c : label) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        plainLabel += plain ? c : '_';
    }
    if (plainLabel.size() > 40) {
        uint32_t hash = 2166136261u;  // FNV-1a: the same in every process, unlike std::hash
        for (unsigned char c : label) hash = (hash ^ c) * 16777619u;
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
        plainLabel = plainLabel.substr(0, 32) + "-" + hex;
    }
    return name + plainLabel;
}

// The folder ScratchName(prefix, label) under the system's temporary folder, emptied or
// made; its path. The caller removes it when done.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix, const std::string& label) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ScratchName(prefix, label);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace vtest
