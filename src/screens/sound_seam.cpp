// Silent stand-ins, replaced by the sound folder's definitions as soon as it has them
// (these are weak symbols, so the real ones win at link time).
#include "screens/sound_seam.h"

#define VORK_WEAK __attribute__((weak))

VORK_WEAK void PlaySfx(int) {}
VORK_WEAK void SelectTrack(int) {}
VORK_WEAK void CycleVolume() {}
VORK_WEAK void StopMusic() {}
VORK_WEAK int PlayNextTrack(int) { return 0; }
VORK_WEAK void PlayHiddenTune(const char*) {}
