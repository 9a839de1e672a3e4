/*
 * Builds the list of issues to choose from and keeps the record of those read last. Paths are
 * compared in the form CanonicalPath gives them, so two spellings of one place count once.
 * RecentIssues filters the stored lines, IssueLibrary appends the installed issues to them, and
 * RememberIssueRead writes the whole list anew with the latest path in front.
 */
#include "app/issue_library.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "app/issue_search.h"
#include "platform/files.h"
#include "platform/settings_store.h"

namespace {

// Falls back in steps: the canonical path, whose last parts need not exist, then the absolute one,
// then the text as given.
std::string CanonicalPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(PathFromUtf8(path), error);
    if (error) canonical = std::filesystem::absolute(PathFromUtf8(path), error);
    return error ? path : PathToUtf8(canonical.lexically_normal());
}

// The list holds one path a line, so a line break inside a path would split it in two.
bool Storable(const std::string& path) {
    return !path.empty() && path.find_first_of("\r\n") == std::string::npos &&
           PathFromUtf8(path).is_absolute();
}

bool Contains(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}

// The stored list as written, in order, without blank or relative lines.
std::vector<std::string> StoredRecentIssues() {
    std::string text;
    std::vector<std::string> paths;
    if (ReadSettingsSideFile(kRecentIssuesFile, &text) != SETTINGS_READ) return paths;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes just the "\n", so a line ending in "\r\n" still carries its "\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Storable(line)) paths.push_back(line);
    }
    return paths;
}

bool NameBefore(const LibraryIssue& a, const LibraryIssue& b) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    // Folds ASCII letters only. The path settles equal names, so the order does not depend on how
    // the folders were found.
    const std::string la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.path < b.path;
}

}  // namespace

std::string LibraryIssueName(const std::string& path) {
    std::filesystem::path where = PathFromUtf8(path);
    std::string name = PathToUtf8(where.filename());
    // A path with a slash at its end has no filename: "/mags/one/" takes its name from the parent
    // path "/mags/one", giving "one".
    if (name.empty() || name == ".") name = PathToUtf8(where.parent_path().filename());
    if (IsZipName(name)) name.resize(name.size() - 4);
    return name;
}

std::vector<std::string> RecentIssues() {
    std::vector<std::string> recent;
    for (const std::string& path : StoredRecentIssues()) {
        const std::string canonical = CanonicalPath(path);
        // Different stored lines can become the same path here, hence the second test.
        if (NamesAnIssue(canonical) && !Contains(recent, canonical)) recent.push_back(canonical);
    }
    return recent;
}

std::vector<LibraryIssue> IssueLibrary() {
    std::vector<LibraryIssue> library;
    std::vector<std::string> seen;
    for (const std::string& path : RecentIssues()) {
        seen.push_back(path);
        library.push_back({LibraryIssueName(path), path});
    }
    std::vector<LibraryIssue> neverRead;
    for (const std::string& folder : FindInstalledIssues().folders) {
        const std::string canonical = CanonicalPath(folder);
        if (Contains(seen, canonical) || !NamesAnIssue(canonical)) continue;
        seen.push_back(canonical);
        neverRead.push_back({LibraryIssueName(canonical), canonical});
    }
    std::sort(neverRead.begin(), neverRead.end(), NameBefore);
    library.insert(library.end(), neverRead.begin(), neverRead.end());
    return library;
}

int RememberIssueRead(const std::string& path, std::string* why) {
    const std::string canonical = CanonicalPath(path);
    if (!Storable(canonical)) {
        if (why) *why = "a path with a line break is not remembered";
        return 0;
    }
    std::vector<std::string> recent{canonical};
    for (const std::string& earlier : RecentIssues()) {
        // The new path already holds one place, so at most 19 earlier ones follow it.
        if (static_cast<int>(recent.size()) >= kRememberedIssues) break;
        if (earlier != canonical) recent.push_back(earlier);
    }
    std::string text;
    for (const std::string& entry : recent) text += entry + "\n";
    return WriteSettingsSideFile(kRecentIssuesFile, text, why);
}
