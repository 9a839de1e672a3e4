// The data file as start-up and the tools judge it before anything is read from it: there,
// usable, or there but unusable, and then why, in words for the reader or the issue maker.
// Looking never opens anything but a regular file, so a pipe in its place cannot block.
#pragma once

#include <string>

enum DataFileState { DATAFILE_ABSENT, DATAFILE_USABLE, DATAFILE_UNUSABLE };

// What the reader reads as a data file, for the messages that refuse something else.
extern const char kDataFileFormsRead[];

// name as issues write it (any case, "\" or "/"). For DATAFILE_UNUSABLE, *why follows the
// name in a message: "is empty", "is a RAR 5 archive; Vork reads ...", "is a folder, not
// a file". With testPassword, an archive whose entries are encrypted is tried with the
// reader's password (data/archive.h): none or a wrong one is unusable too. Any open
// container is closed: call SetDataFile for the one to read afterwards.
DataFileState InspectDataFile(const char* name, std::string* why, bool testPassword = true);

// The data file in the current folder, "data/vork.dat" before "vork.dat": the first
// usable one's name; else, when one is there, the first unusable one's name and why.
DataFileState FindDataFile(std::string* name, std::string* why, bool testPassword = true);
