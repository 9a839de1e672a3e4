// Music playlist and sound effects.
#pragma once

#include <string>

#include "core/config.h"
#include "sound/effects.h"

constexpr int kPlaylistTracks = 8;
constexpr int kTrackNameSize = 64;

struct Playlist {
    char trackFile[kPlaylistTracks + 1][kTrackNameSize] = {};  // the entry after the last is empty
    char trackTitle[kPlaylistTracks + 1][kTrackNameSize] = {};
    ReverbSetting trackReverb[kPlaylistTracks];
    int trackCount = 0;
    int durationMinutes = 5;
};

enum { CHANNEL_FAILED = -1, CHANNEL_MODULE = 0, CHANNEL_STREAM = 1 };

struct MusicChannel {
    int type = CHANNEL_FAILED;
    int music = 0;   // handle of the audio layer's module channel
    int stream = 0;  // handle of the audio layer's stream channel
};

struct MusicState {
    int nextTrack = 0;
    int currentTrack = 0;
    int playing = 0;     // a music channel is meant to be playing
    int trackStart = 0;  // GetTicks when the playing track started; 0 = not timed
    int fadeTicks = 200;
    int masterVolume = 100;
    MusicChannel channel;
};

extern Playlist g_playlist;
extern MusicState g_music;

// Copies the music list of the configuration into the playlist.
void LoadPlaylist();
// Fills the playlist and opens the default output device; 0 when there is no usable
// audio (the program then runs silently).
int InitSound();
// Stops everything and releases the device and the kept stream bytes; last at shutdown.
void FreeSound();
// FreeSound, an empty playlist, no track playing and no message function.
void ResetMusicState();

// A name ending in ".mp3" is a stream, anything else a module; a name with a folder part
// that fails is tried once more without it.
MusicChannel StartMusicFile(const char* name, const ReverbSetting& reverb);
int PlayNextTrack(int showMessage);
// The start-up's words when the first track does not start: the file of the track that
// failed, and whether it is missing or not music the audio layer plays.
std::string MusicFailureText();
void StopMusic();
// Digit keys: track index 0..7.
void SelectTrack(int track);
// Called once per PumpMessages: drives the fades and the playlist, and keeps the music
// decoded ahead where the audio engine has no decoder thread.
void MusicTick();
// 0..1 of the master volume for modules and streams; effects keep theirs.
void SetMusicFade(float fraction);
// P key: 100, 80, 60, 40, 20, 0, 100, ...
void CycleVolume();
// The hidden mode's tune: replaces the music with a fresh start time, without reverb or
// message; the playlist goes on after it like after any track.
void PlayHiddenTune(const char* name);

// Where "Now playing:" goes: the start-up hands in the screens' message overlay, tests
// record it. Null shows nothing.
using MusicMessageFunction = void (*)(int kind, const char* line1, const char* line2);
void SetMusicMessageFunction(MusicMessageFunction function);
