/*
 * Turns the last presented frame into a PNG file and tells the user how it went. TakeScreenshot
 * checks the display, finds or makes the folder and encodes the frame; WriteFrame then tries names
 * from ScreenshotName until one is free. Whichever step fails leaves its reason in one string,
 * which goes to stderr and the message overlay.
 */
#include "app/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/app_state.h"
#include "core/reader_folders.h"
#include "display/main_window.h"
#include "platform/user_folders.h"
#include "screens/message.h"
#include "text/png_writer.h"

namespace {

// Names of one second that may already be taken before a fresh one is found.
constexpr int kNamesPerSecond = 100;

std::string WriteFrame(const std::string& folder, const std::vector<unsigned char>& png, std::string* why) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime may return null, and its result lies in shared storage, hence the copy. On null
    // the zeroed fields still give a usable name, vork-19000100-000000.png.
    if (const std::tm* t = std::localtime(&now)) local = *t;
    for (int number = 1; number <= kNamesPerSecond; ++number) {
        std::string path = folder + "/" +
                           ScreenshotName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec, number);
        std::string error;
        bool exists = false;
        // Only a name already taken leads to the next number; any other error ends the search at
        // once with its reason.
        if (WriteNewFile(path, png.data(), png.size(), &error, &exists)) return path;
        if (!exists) {
            *why = ShortenedPath(path) + ": " + error;
            return {};
        }
    }
    *why = ShortenedPath(folder) + ": every name of this second is taken";
    return {};
}

}  // namespace

std::string ScreenshotName(int year, int month, int day, int hour, int minute, int second, int number) {
    char name[64];
    // The first picture of a second carries no number; the suffixes start at -2.
    if (number > 1) {
        std::snprintf(name, sizeof name, "vork-%04d%02d%02d-%02d%02d%02d-%d.png", year, month, day, hour,
                      minute, second, number);
    } else {
        std::snprintf(name, sizeof name, "vork-%04d%02d%02d-%02d%02d%02d.png", year, month, day, hour, minute,
                      second);
    }
    return name;
}

std::string TakeScreenshot() {
    // Without a frame to save, the function returns an empty path and shows no message.
    const DisplayState& d = g_display;
    // The frame is borrowed from the screens, so only while the display is open.
    if (!d.open || d.stopped || !d.lastFrame || d.width <= 0 || d.height <= 0) return {};
    std::vector<unsigned char> png;
    std::string folder = ScreenshotFolder();
    std::string path, why;
    if (folder.empty()) {
        why = "no pictures folder: " + NoUserFolderReason(USER_PICTURES);
    } else if (!MakeFolders(folder)) {
        why = ShortenedPath(folder) + ": " + std::strerror(errno);
    } else if (!EncodePNG(d.lastFrame, d.width, d.height, &png)) {
        why = "the picture could not be encoded";
    } else {
        path = WriteFrame(folder, png, &why);
    }
    // An empty path is the sign of failure for all the steps above.
    if (path.empty()) {
        std::fprintf(stderr, "vork: Screenshot not saved: %s\n", why.c_str());
        ShowMessage(MESSAGE_TEXT, "Screenshot not saved", why.c_str());
    } else {
        ShowMessage(MESSAGE_TEXT, "Screenshot saved as", ShortenedPath(path).c_str());
    }
    return path;
}
