// Waiting in an idle screen loop without spinning.
#pragma once

// Sleeps until a window-system event arrives or the next 20 ms tick begins, whichever
// comes first. Nothing a screen shows (clock, message, floaters, music fades) changes
// between two ticks, so an idle loop loses nothing by waiting this long.
void WaitIdle();
