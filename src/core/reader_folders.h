// The reader's own folders, outside every issue: saved articles and screenshots.
#pragma once

#include <string>

// The issue folder's own name, fit to be a folder name: letters, digits, "-", "_", "."
// and blanks stay, anything else becomes "_", a leading "." too; "issue" when nothing is
// left (the root, "." or "..").
std::string IssueFolderName(const std::string& issuePath);

// The folder of saved articles for the issue at issuePath: below chosen (the --save-dir
// option or the stored "save folder"), else below the documents folder's "Vork", in a
// folder named after the issue. Empty when no folder can be named at all.
std::string SaveFolderFor(const std::string& chosen, const std::string& issuePath);

// Where saved articles go in this run: g_app.saveFolder, else the default for the current
// folder's issue.
std::string CurrentSaveFolder();

// "Vork" in the pictures folder; empty when none can be named.
std::string ScreenshotFolder();
