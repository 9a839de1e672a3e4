// The reader's display and sound choices, kept between runs.
#pragma once

#include "platform/window.h"

// Fills showSetup, colorDepth, windowed and soundSetting of g_app from the settings file;
// defaults where the file or a value is missing or unreadable. The lines "scaling"
// (smooth, sharp or integer) and "save folder" (as written) fill scaling and saveFolder.
void LoadSettings();
// Stores the four choices; when the file cannot be written nothing is stored.
// Returns 1 when stored.
int SaveSettings();

// The main window's size, place and mode of the last run ("window x", "window y", "window
// width", "window height", "window maximized" in the settings file); 0 when none is stored.
// LoadSettings reads them.
int StoredWindowPlacement(WindowPlacement* out);
// Keeps the main window's placement, and whether it was full screen (the "windowed" line),
// for the next run; windowedFromCommandLine = 1 keeps the stored mode as it is (the run's
// mode was only for this run). Says on stderr when the file cannot be written.
void StoreWindowState(int windowedFromCommandLine);
// No window placement read or kept yet.
void ResetSettingsState();
