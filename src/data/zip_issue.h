// Zipped issues, as readers download them: the zip is unpacked once into a folder of the
// reader's own and read from there like any issue folder. Zips made on Windows, Linux and
// macOS are taken (names in UTF-8 or CP437, macOS's __MACOSX/ and ._ companions left out);
// nothing in a zip can write outside that folder.
#pragma once

#include <string>

struct ZipUnpackResult {
    int ok = 0;
    std::string issueFolder;  // the folder inside the unpacked tree that holds the issue
    std::string error;        // why not, in words for the reader
};

// 1 when the build can open zips at all.
int ZippedIssuesSupported();
// Unpacks zipPath into cacheFolder (made if missing; a complete earlier unpacking of the
// same zip is used again) and finds the issue in it: the shallowest folder holding
// vork.cfg or a vork.dat.
ZipUnpackResult UnpackZippedIssue(const std::string& zipPath, const std::string& cacheFolder);
