// The fixed pictures of the menu and the viewer, loaded once at start-up.
#pragma once

// Loads "_help1.jpg", "_full.jpg", "_help2.jpg", "_topbar.jpg" and "_help_ov.jpg" into the
// application state; on a missing one reports it through FatalError and returns 0.
int LoadScreenPictures();
