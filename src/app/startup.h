// Entry into the program: start-up, the screens in order, shutdown.
#pragma once

// Plays the role of the Windows entry point: 0 after a normal run (or a cancelled setup),
// 1 when start-up failed and the reason was shown, 2 for a misused option.
int VorkMain(int argc, char** argv);

// Hands the lower layers their upward callbacks: the music's tick to the message pump and
// the screens' message overlay to the music; and the platform the program's window icon.
// VorkMain does this first; tests call it too.
void ConnectSubsystems();
// No dropped issue waiting to be read next.
void ResetStartupState();

// Creates every resource the screens share; on failure the reason went through FatalError
// and what was created stays for FreeAll. 1 on success.
int LoadAll();
// Releases what LoadAll created; safe after a partial LoadAll and when called twice.
void FreeAll();
