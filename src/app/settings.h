// The reader's display and sound choices, kept between runs.
#pragma once

// Fills showSetup, colorDepth, windowed and soundSetting of g_app from the settings file;
// defaults where the file or a value is missing or unreadable. The lines "scaling"
// (smooth, sharp or integer) and "save folder" (as written) fill scaling and saveFolder.
void LoadSettings();
// Stores the four choices; when the file cannot be written nothing is stored.
// Returns 1 when stored.
int SaveSettings();
