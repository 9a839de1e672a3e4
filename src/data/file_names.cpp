/*
 * Turns a name from an issue into a path that exists on this disk, whatever the letter case,
 * separator or encoding of either side. The name is split into components, a starting folder is
 * chosen, and Resolve walks down from it, asking Candidates at each level for the entries that
 * match and backing out of those that lead nowhere. The lookups for reading and for writing share
 * this walk and differ in what they accept as the last component. The two plain comparisons at the
 * name level touch no disk and fold ASCII letters alone.
 */
#include "data/file_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/code_pages.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Empty components vanish, so "\DATA\\Vork.DAT" gives "DATA" and "Vork.DAT" with absolute set. The
// final zero byte acts as one more separator, which is what stores the last component.
std::vector<std::string> SplitComponents(const char* name, bool* absolute) {
    std::vector<std::string> parts;
    *absolute = (name[0] == '/' || name[0] == '\\');
    std::string current;
    for (const char* p = name;; ++p) {
        if (*p == '\0' || *p == '/' || *p == '\\') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
            if (*p == '\0') break;
        } else {
            current.push_back(*p);
        }
    }
    return parts;
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool IsDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Letter by letter, so that the many entries that differ early cost next to nothing.
bool SameLetters(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The two indexes advance separately, since one letter may take a different number of
        // bytes on each side: "É" as the single byte 0xC9 and "é" as the UTF-8 pair 0xC3 0xA9 both
        // fold to U+00E9, moving i by one and j by two.
        if (FoldLetterCase(NextMixedCodePoint(a, &i)) != FoldLetterCase(NextMixedCodePoint(b, &j)))
            return false;
    }
    return i == a.size() && j == b.size();
}

// Entries of folder whose names spell component's letters without case, exact spelling
// first. Names unpacked on Linux are UTF-8 where the issue wrote Windows-1252.
std::vector<fs::path> Candidates(const fs::path& folder, const std::string& component) {
    std::vector<fs::path> result;
    std::error_code ec;
    fs::path exact = folder / PathFromUtf8(component);
    if (fs::exists(exact, ec)) result.push_back(exact);
    // A directory listing leaves out these two, so a scan could add nothing.
    if (component == "." || component == "..") return result;
    std::vector<std::string> others;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return result;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string entry = PathToUtf8(it->path().filename());
        if (entry != component && SameLetters(entry, component)) others.push_back(entry);
    }
    // Directories are listed in no fixed order; sorting makes the choice repeatable. For
    // "vork.dat", "VORK.DAT" comes before "Vork.dat", as "O" is the smaller byte.
    std::sort(others.begin(), others.end());
    for (const auto& o : others) result.push_back(folder / PathFromUtf8(o));
    return result;
}

// Depth-first so that an exact folder without the file does not hide a differently
// spelt folder that has it.
bool Resolve(const fs::path& base, const std::vector<std::string>& parts, size_t index, size_t stopAt,
             fs::path* out, bool anyLast = false) {
    if (index == stopAt) {
        *out = base;
        return true;
    }
    bool last = index + 1 == parts.size();
    for (const auto& candidate : Candidates(base, parts[index])) {
        // An inner component must be a folder. The last must be a regular file unless anyLast is
        // set, when existing is enough.
        if (last ? !anyLast && !IsRegularFile(candidate) : !IsDirectory(candidate)) continue;
        if (Resolve(candidate, parts, index + 1, stopAt, out, anyLast)) return true;
    }
    return false;
}

// Where a search starts: the root, a drive such as "C:" (whose first part is the drive),
// or the current folder.
fs::path RootOf(const std::vector<std::string>& parts, bool absolute, size_t* first) {
    *first = 0;
    if (!parts.empty() && IsDriveName(parts.front())) {
        *first = 1;
        // The slash makes this the root of the drive; "C:" alone would mean the current folder on
        // it.
        return PathFromUtf8(parts.front() + "/");
    }
    return absolute ? fs::path("/") : fs::path();
}

}  // namespace

int NameEqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // A shorter string ends the loop here, its zero byte differing from the other's letter, so
        // neither is read past its end.
        if (Lower(*a) != Lower(*b)) return 0;
        if (*a == '\0') return 1;
    }
}

int PathNamesEqual(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a == '\\' ? '/' : Lower(*a);
        char y = *b == '\\' ? '/' : Lower(*b);
        if (x != y) return 0;
        if (x == '\0') return 1;
    }
}

namespace {

int FindLoose(const char* name, std::string* diskPath, bool anyKind) {
    if (!name || !name[0]) return 0;
    bool absolute = false;
    std::vector<std::string> parts = SplitComponents(name, &absolute);
    if (parts.empty()) return 0;
    size_t first = 0;
    fs::path base = RootOf(parts, absolute, &first);
    fs::path found;
    if (!Resolve(base, parts, first, parts.size(), &found, anyKind)) return 0;
    *diskPath = PathToUtf8(found);
    return 1;
}

}  // namespace

int FindLooseFile(const char* name, std::string* diskPath) {
    return FindLoose(name, diskPath, false);
}

int FindLooseEntry(const char* name, std::string* diskPath) {
    return FindLoose(name, diskPath, true);
}

int FindWritePath(const char* name, std::string* diskPath) {
    if (!name || !name[0]) return 0;
    bool absolute = false;
    std::vector<std::string> parts = SplitComponents(name, &absolute);
    if (parts.empty()) return 0;
    if (FindLooseFile(name, diskPath)) return 1;
    size_t first = 0;
    fs::path base = RootOf(parts, absolute, &first);
    fs::path folder;
    // Stopping one component early makes all those walked folders. A bare file name walks none and
    // leaves folder empty, which means the current folder.
    if (parts.size() <= first || !Resolve(base, parts, first, parts.size() - 1, &folder)) return 0;
    *diskPath = PathToUtf8(folder / PathFromUtf8(parts.back()));
    return 1;
}
