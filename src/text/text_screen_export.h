// A text-screen article as plain text that any editor opens: the saved copy of the raw
// screens gets this beside it, code page 437 turned into UTF-8.
#pragma once

#include <string>

#include "text/text_screen.h"

// Every screen's rows, trailing blanks cut, a blank line between screens; UTF-8 with "\n".
std::string TextScreensAsUtf8(const TextScreen& screens);
// Writes TextScreensAsUtf8 to outputName by the save rules; 1 on success.
int ExportTextScreensAsText(const char* outputName, const TextScreen& screens);
