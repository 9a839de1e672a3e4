// What each platform's own files (*_posix.cpp, *_windows.cpp, *_desktop.cpp, *_web.cpp)
// give the shared platform code beside the public headers. Included only inside
// src/platform/; the public interface of every unit stays in its own header.
#pragma once

#include <filesystem>
#include <string>

#include "platform/user_folders.h"

// display_server_*.cpp: 1 when the environment names a display server to talk to (X11 or
// Wayland on Linux and the BSDs); always 1 on Windows.
int DisplayServerNamed();
// window_*.cpp: how many screen pixels each pixel of a small window (the setup dialog, the
// splash) takes, so that it keeps its size to the eye on a dense screen; 1 in a browser.
int SmallWindowScale();
// window_*.cpp: 1 where windows have a size and place of their own to keep between runs
// (desktops); 0 in a browser, where the page decides.
int WindowsHavePlaces();
// display_server_*.cpp: 1 when the display server named answers, so that SDL will not fall
// back to its invisible off-screen driver; else 0 and what is wrong in *problem.
int DisplayServerAnswers(std::string* problem);

// message_box_*.cpp: the system's own box (SDL's, or the page's dialog), shown and waited on.
void ShowSystemMessageBox(const char* caption, const char* text);

// open_url_*.cpp: hands a checked target to the desktop's opener (or the page); 1 if accepted.
int SystemOpenUrl(const char* target);

// file_sync_*.cpp: brings what was written to fd onto the disk (fsync); 0 when it did.
int SyncToDisk(int fd);

// screen_words_*.cpp: the screen's words changed (the page shows them; desktops do not).
void ScreenWordsChanged(const std::string& words);

// user_folders_*.cpp: the user's home folder (empty when unknown), and the desktop's own
// documents or pictures folder (empty when it names none: the caller then uses the home).
std::string HomeFolder();
std::string DesktopUserFolder(UserFolderKind kind);
// Makes one folder (open to the user alone with privateToUser, where the system has such
// rights); 1 when it was made or a folder or file of that name was there, else 0 with
// errno saying why.
int MakeFolder(const std::filesystem::path& path, int privateToUser);

// settings_store_*.cpp: the folder that holds the settings file (empty when none can be
// named), what joins it to the file's name, and why there is none.
std::string SettingsFolder();
extern const char kSettingsSeparator[];
const char* NoSettingsFolderReason();

// Reads a settings file of at most kSettingsFileMax bytes that is a regular file (never
// waiting on a FIFO or device); SETTINGS_* of settings_store.h, the reason in why.
int ReadSmallRegularFile(const std::string& path, std::string* text, std::string* why);
// After the settings file was stored: the browser's page keeps a copy; elsewhere nothing.
void SettingsStored(const std::string& path);
