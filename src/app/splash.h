// The borderless splash window shown while everything loads.
#pragma once

// Loads the `!splash` `file` picture and shows it centred; 0 (after the fatal error
// "No splash pic defined in vork.cfg or file not found!") when there is none.
int ShowSplash();
// Destroys the window and frees the picture copy; safe when none is open.
void CloseSplash();
// Moves the progress bar along the picture's bottom edge to done / total.
void SetSplashProgress(int done, int total);
// Pumps messages until `!splash` `pause` seconds have passed since startTicks; no wait
// when loading took longer already.
void WaitOutSplash(int startTicks);
// 1 while the splash window is up.
int SplashShown();
