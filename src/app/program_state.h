// One call that puts the whole program back where it stands before VorkMain: every
// subsystem's own reset, from the top layer down, so that each releases what it holds
// before the layers below it are cleared. Tests start each case from it.
#pragma once

// Releases the window, the audio output, the fonts, the data file, the scene and every
// loaded picture, and clears every table, setting and kept message. The upward callbacks
// are gone too: ConnectSubsystems hands them out again.
void ResetProgramState();
