// Where the issue is read from. The command line may name a folder or a file in it (the
// issue's vork.cfg, as a desktop launcher passes it); without one the current folder is
// used, and when that holds no issue, the first installed one: the user's and the
// system's issues folders, then the demo issue installed with the program.
#pragma once

#include <string>
#include <vector>

// The issue folder that a command-line path names: a file's folder, else the path itself.
std::string IssueFolderOfPath(const std::string& path);
// The folder to read the issue that path names from: for a zip the folder it is unpacked
// into (made on the first opening), else IssueFolderOfPath. Empty, with the reason in
// *error, when a zip cannot be opened.
std::string IssueFolderToRead(const std::string& path, std::string* error);
// 1 when the name ends in ".zip", in any letter case.
int IsZipName(const std::string& path);
// 1 when path is an issue: a folder holding vork.cfg or a data file (vork.dat, data/vork.dat),
// an issue's vork.cfg, or a zip file (whose issue is looked for when it is opened).
int NamesAnIssue(const std::string& path);

// The installed issues in the order they are tried (only folders that exist), and the
// places looked at for them, for the message when none holds an issue.
struct InstalledIssues {
    std::vector<std::string> folders;
    std::vector<std::string> places;
};
InstalledIssues FindInstalledIssues();
// The program's own folder when it holds an issue (the Windows zip that vorktool bundle
// writes unpacks the reader beside its issue), else empty.
std::string IssueBesideTheProgram();

// Makes the data file of the current folder the one that is read (data/vork.dat, then
// vork.dat); when there is none and searchInstalled is 1, changes into the first installed
// issue that has one. 0 after the fatal error that names the folder looked in.
int LocateDataFile(int searchInstalled);

// Once the password is known (command line, environment or stored settings): 0 after the
// fatal error when the data file's encrypted entries need a password that is missing or wrong.
int CheckDataFilePassword();
