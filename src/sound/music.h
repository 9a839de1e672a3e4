// Music playlist and sound effects.
#pragma once

// Called once per PumpMessages: drives the fades and the playlist.
void MusicTick();
