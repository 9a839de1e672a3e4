// Which link targets of an article the reader opens, and as what address: web and mail
// addresses only. An issue's links are outside input, and the desktop's opener would
// start whatever program a scheme names (file:, smb:, javascript: in a browser). The
// viewer asks before it opens a link and the export before it writes one.
#pragma once

#include <string>

// The address to open for a link target: an http:, https: or mailto: target as it is
// (the scheme in any case), a target without a scheme ("www.example.org/a",
// "example.org:8080") as "http://" and the target, every letter above 127 (Windows-1252)
// escaped as UTF-8 (%XX). Empty when the target is refused: any other scheme, a path ("/etc", "\\host",
// "./a"), a blank or control character, or nothing after the scheme.
std::string LinkAddress(const char* target);

// The target as one printable line for a message: control characters become "?".
std::string PrintableTarget(const char* target);
