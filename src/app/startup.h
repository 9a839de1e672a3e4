// Entry into the program: start-up, the screens in order, shutdown.
#pragma once

// Plays the role of the Windows entry point: 0 after a normal run (or a cancelled setup),
// 1 when start-up failed and the reason was shown.
int VorkMain(int argc, char** argv);

// Creates every resource the screens share; on failure the reason went through FatalError
// and what was created stays for FreeAll. 1 on success.
int LoadAll();
// Releases what LoadAll created; safe after a partial LoadAll and when called twice.
void FreeAll();
