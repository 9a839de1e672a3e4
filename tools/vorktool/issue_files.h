// The files of an issue that the reader reads, for the commands that publish an issue
// (web, bundle), and vorktool check run before them.
#pragma once

#include <filesystem>
#include <vector>

// What the reader reads of the issue, relative to it: the regular files beside vork.cfg and
// in data/ (vork.cfg, the data file and the loose files that override its entries). Other
// folders, such as the unpacked source an issue is made from, are never looked in by the
// reader and are left out; so are links and hidden names, so nothing from outside the
// folder is taken. Sorted.
bool CollectIssueFiles(const std::filesystem::path& issue, std::vector<std::filesystem::path>* files);

// vorktool check on the issue, its report on standard output; its exit status.
int RunCheckFirst(const std::filesystem::path& issue);
