// The screenshot key: the frame on screen as a PNG in the reader's pictures folder.
#pragma once

#include <string>

// The file name for a screenshot taken at the given local time, with a number after
// it when an earlier one of that second exists ("vork-20261218-224900-2.png").
std::string ScreenshotName(int year, int month, int day, int hour, int minute, int second, int number);

// Writes the frame last presented into ScreenshotFolder() under a fresh name and says so
// through the message overlay ("Screenshot saved as" and the path); a frame that could
// not be written is reported the same way. Returns the path written, empty on failure.
std::string TakeScreenshot();
