// The fixed pictures of the menu and the viewer, loaded once at start-up.
#pragma once

#include <string>

// Loads "_help1.jpg", "_full.jpg", "_help2.jpg", "_topbar.jpg" and "_help_ov.jpg" into the
// application state; on a missing one reports it through FatalError and returns 0.
int LoadScreenPictures();
// The same five read again, for the preview of an issue in the making: they replace the
// pictures shown only when all of them load. 0 otherwise, with *why naming the first that
// did not, and the pictures shown stay.
int ReloadScreenPictures(std::string* why);
