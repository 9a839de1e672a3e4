// The folders where installed data is found: the XDG data folders of the user and the
// system, and the program's own folder (an installed program finds its share folder beside
// its bin folder, wherever the prefix is).
#pragma once

#include <string>
#include <vector>

// $XDG_DATA_HOME (else ~/.local/share), then each folder of $XDG_DATA_DIRS (else
// /usr/local/share and /usr/share), in that order; relative entries are skipped.
std::vector<std::string> DataFolders();
// The folder of the running program without a trailing slash; empty when unknown.
std::string ProgramFolder();
// The share folder of the prefix the program is installed under (bin/../share); empty
// when the program's folder is unknown.
std::string InstalledShareFolder();
// The current folder, absolute; empty when unknown.
std::string CurrentFolder();
// The names of the sub-folders of path, sorted; none when it cannot be read.
std::vector<std::string> SubfolderNames(const std::string& path);
// 1 when path names a regular file, or a folder (links followed).
int IsRegularFile(const std::string& path);
int IsFolder(const std::string& path);
// The folder part of a file's path ("." for a plain name).
std::string ParentFolder(const std::string& path);
