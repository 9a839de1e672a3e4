#include "data_tool.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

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

bool ReadWholeFile(const fs::path& path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFileReplacing(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::path temporary = path;
    temporary += ".vorktool-part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool SafeRelativePath(const std::string& name, fs::path* relative) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    fs::path result;
    std::string part;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..") return false;
            if (!part.empty() && part != ".") result /= part;
            part.clear();
        } else {
            part.push_back(name[i]);
        }
    }
    if (result.empty()) return false;
    *relative = result;
    return true;
}
