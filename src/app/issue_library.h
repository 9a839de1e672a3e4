// The reader's library: the installed issues and those opened by path, zip or drop before,
// the ones read last first. The issues read last are kept in "recent issues" beside the
// settings file, one absolute path (an issue folder or a zip) a line.
#pragma once

#include <string>
#include <vector>

struct LibraryIssue {
    std::string name;  // the folder's name, or the zip's without ".zip"
    std::string path;  // the issue's folder or its zip, absolute
};

// How many issues read last are remembered.
constexpr int kRememberedIssues = 20;
constexpr char kRecentIssuesFile[] = "recent issues";

// The name an issue is listed under.
std::string LibraryIssueName(const std::string& path);
// The issues read last, most recent first: those that still are issues, each once.
std::vector<std::string> RecentIssues();
// The library: the issues read last in that order, then the installed issues never read,
// by name. Each issue once (by its canonical path); folders that hold no issue are left out.
std::vector<LibraryIssue> IssueLibrary();
// Puts path (an issue folder or a zip) first among the issues read last. 0, with the
// reason in why, when the list could not be stored.
int RememberIssueRead(const std::string& path, std::string* why = nullptr);
