// The sound card as the audio engine sees it: one stereo float output stream whose
// callback asks for frames. The mixing itself lives above, in the audio folder.
// The callback runs on the device's own thread; everything else is for the main thread.
#pragma once

// Fills `frames` interleaved stereo float frames at `stereo`.
using AudioDeviceCallback = void (*)(float* stereo, int frames);

// Opens the default output at `rate` Hz, asking for `frames` frames per callback, and
// starts it; 0 when there is no output.
int AudioDeviceOpen(int rate, int frames, AudioDeviceCallback callback);
// Resumes a paused output.
void AudioDeviceResume();
// Stops and closes the output; waits until the callback has returned.
void AudioDeviceClose();
int AudioDeviceIsOpen();
// Nonzero when the media library linked in is the major version built against.
int AudioDeviceLibraryUsable();
