// What lets a browser keep a publication of vorktool web: the service worker (sw.js, made
// from the bundle's vork-sw.js) that caches every published file and is replaced when any
// of them changes, and the web manifest that makes the page installable with the program's
// icon. Used by web.cpp once the reader and the issue are in place.
#pragma once

#include <filesystem>
#include <string>

// Links index.html (its text) to the manifest and names the service worker for the page.
bool MarkPageForOffline(std::string* html);

// Copies the icons from the bundle and writes OUT/vork.webmanifest, named after the issue,
// and OUT/sw.js over the files OUT holds now. why says what failed.
bool WriteOfflineFiles(const std::filesystem::path& bundle, const std::filesystem::path& out,
                       const std::string& issueName, std::string* why);
