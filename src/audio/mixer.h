// The audio layer: one output device at 44100 Hz, mixed by our own mixer.
// Every function here is for the main thread; the device's callback thread only mixes.
#pragma once

#include <cstddef>

#include "audio/reverb.h"

constexpr int AUDIO_RATE = 44100;
constexpr int AUDIO_MUSIC_SLOTS = 16;
constexpr int AUDIO_SAMPLE_SLOTS = 32;
constexpr int AUDIO_VOICES = 32;

// Nonzero when the decoding libraries are at least the versions this program was built with.
int AudioLayerUsable();
// Who decodes music ahead of the device: a decoder thread of the mixer, or AudioPump on
// the main loop (for platforms without threads; a build without audio threads always pumps).
enum AudioDecoding { AUDIO_DECODE_THREAD, AUDIO_DECODE_PUMP };
AudioDecoding AudioDefaultDecoding();
// Opens the default output device at 44100 Hz and starts mixing; 0 when there is none.
int AudioInit();
int AudioInit(AudioDecoding decoding);
// With pump decoding: tops up every music channel's 372 ms of decoded frames, so it must
// run more often than that (each message-pump tick does). A no-op otherwise.
void AudioPump();
// The same mixer with no device: output comes only from AudioRenderOffline (tests, tools).
int AudioInitOffline();
// Mixes `frames` stereo frames into `stereo` (offline mixer only; no-op otherwise).
void AudioRenderOffline(float* stereo, int frames);
// Resumes a paused device.
void AudioStart();
// Stops everything, frees every channel and sample and closes the device.
void AudioFree();
// AudioFree, and handles numbered from the start again.
void AudioResetState();
int AudioRunning();

// Music channels: a tracker module (copied) or an MP3 stream (bytes kept by the caller
// until the channel is freed). Handles are nonzero; 0 means failure.
int AudioMusicLoad(const void* bytes, size_t size);
int AudioStreamCreate(const unsigned char* bytes, size_t size);
// Plays from the current position, looping until stopped.
int AudioChannelPlay(int channel);
void AudioChannelStop(int channel);
void AudioChannelFree(int channel);
// Adds (or replaces) the reverb of a music channel.
int AudioChannelSetReverb(int channel, const AudioReverbParams& params);

// Samples: WAV in memory, copied and decoded; at most `maxPlaybacks` at once, a further
// one replaces the one that has played longest.
int AudioSampleLoad(const void* bytes, size_t size, int maxPlaybacks);
// volume 0..100; pan -100 (left) .. 100 (right), 0 = centre at full level on both sides.
void AudioSamplePlay(int sample, int volume, int pan);
void AudioSampleFree(int sample);

// Global volumes 0..100 for modules, samples and streams; -1 leaves one unchanged.
void AudioSetGlobalVolumes(int music, int sample, int stream);
void AudioGetGlobalVolumes(int* music, int* sample, int* stream);
