#include "sound/music.h"

// The playlist is not built yet; the pump already calls its tick.
void MusicTick() {}
