// Entry into the program: start-up, the screens in order, shutdown.
#pragma once

// Plays the role of the Windows entry point; always returns 0 once the program ran.
int VorkMain(int argc, char** argv);
