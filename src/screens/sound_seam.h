// The sound operations the screens call. They belong to the sound folder; until it
// provides them, sound_seam.cpp stands in with silent versions.
#pragma once

// 1 = page, 2 = article, 3 = back.
void PlaySfx(int effect);
void SelectTrack(int track);
void CycleVolume();
void StopMusic();
int PlayNextTrack(int showMessage);
// Stops the playlist and plays the hidden-mode tune without reverb or message.
void PlayHiddenTune(const char* fileName);
