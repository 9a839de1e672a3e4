// The title picture: fades in from black, stands, and cross-fades into the menu.
#pragma once

void RunTitle();
// The level of a 256-step fade after the given ticks, for a fade of the given seconds;
// a fade of no length is complete at once.
int FadeLevel(int ticks, float seconds);
