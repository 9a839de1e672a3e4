// Opening a link target in the system's default program.
#pragma once

// Hands the target to the desktop as it is, never through a shell. 1 if the system
// accepted it; a target it cannot open does nothing, nor does one that begins with "-".
int OpenUrl(const char* target);
