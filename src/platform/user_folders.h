// The reader's own folders: where saved articles and screenshots go, named the way the
// desktop names them, and the creation of such folders.
#pragma once

#include <string>

enum UserFolderKind { USER_DOCUMENTS, USER_PICTURES };

// The desktop's documents or pictures folder: the user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, which xdg-user-dir reads), else the environment
// variable XDG_DOCUMENTS_DIR / XDG_PICTURES_DIR, else ~/Documents or ~/Pictures.
// Empty when not even a home folder is known.
std::string UserFolder(UserFolderKind kind);
// Why UserFolder(kind) is empty, for messages ("HOME is not set").
std::string NoUserFolderReason(UserFolderKind kind);

// The value a user-dirs file gives for key (such as "XDG_PICTURES_DIR"), with $HOME
// expanded; empty when the text does not set it or sets it to something unusable.
std::string UserDirsValue(const std::string& fileText, const char* key, const std::string& home);

// Creates every missing folder of path (as mkdir -p); with privateToUser, each new one is
// open to the user alone where the system has such rights (the settings' folders). 1 when
// path is a folder afterwards, else 0 with errno saying why.
int MakeFolders(const std::string& path, int privateToUser = 0);

// The folder for files the reader can make again (unpacked zips): $XDG_CACHE_HOME/vork,
// else ~/.cache/vork; on Windows %LOCALAPPDATA%\Vork. Empty when no home is known.
std::string UserCacheFolder();

// The path as its system shows paths, for messages: the home folder as "~" on POSIX
// systems, backslashes alone on Windows.
std::string ShortenedPath(const std::string& path);

// Writes bytes to a file that must not exist yet (never over a file or through a link).
// 1 when written whole; a partial file is removed and why (if given) says what went wrong.
// A name that is taken fails with exists set (if given).
int WriteNewFile(const std::string& path, const void* data, size_t size, std::string* why = nullptr,
                 bool* exists = nullptr);
