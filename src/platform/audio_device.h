// The sound card as the audio engine sees it: one stereo float output stream whose
// callback asks for frames. The mixing itself lives above, in the audio folder.
// The callback runs on the device's own thread; everything else is for the main thread.
#pragma once

#include <string>
#include <vector>

// Fills `frames` interleaved stereo float frames at `stereo`.
using AudioDeviceCallback = void (*)(float* stereo, int frames);

// Opens the chosen output (AudioDeviceChoose; else the system's default) at `rate` Hz,
// asking for `frames` frames per callback, and starts it; 0 when there is no output, with
// the reason in AudioDeviceFailure.
int AudioDeviceOpen(int rate, int frames, AudioDeviceCallback callback);
// Resumes a paused output.
void AudioDeviceResume();
// Stops and closes the output; waits until the callback has returned.
void AudioDeviceClose();
int AudioDeviceIsOpen();
// Nonzero when the media library linked in is the major version built against.
int AudioDeviceLibraryUsable();
// The output that AudioDeviceOpen takes, by the name AudioDeviceNames lists; empty = the
// system's default.
void AudioDeviceChoose(const std::string& name);
// The names of the outputs the system offers (starts the audio subsystem for the look).
std::vector<std::string> AudioDeviceNames();
// Why the last AudioDeviceOpen found no output, in the media library's words.
std::string AudioDeviceFailure();
