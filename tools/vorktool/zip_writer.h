// Writing zip archives (the Windows download of an issue): each entry deflated where that
// makes it smaller, names with "/" between folders, UTF-8 names marked as such.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;  // relative, "/" between folders
    std::vector<unsigned char> data;
};

// The archive's bytes; the entries' time is dosTime/dosDate (MS-DOS form). Empty when an
// entry or the whole archive is too large for a zip without its 64-bit extension.
std::vector<unsigned char> WriteZip(const std::vector<ZipEntry>& entries, uint16_t dosTime, uint16_t dosDate);
