// The points where a test steps into the platform layer. The shipped programs link the
// plain answers of test_seams.cpp: nothing refused, the display's own desktop and rows, no write
// fault. The test programs link tests/support/platform_seams.cpp in its place, which
// defines every function here (all of them or none, or the two would clash), so no test
// code is in the shipped programs. Included by the platform and the test support only.
#pragma once

#include <cstddef>

#include "platform/window.h"

enum VideoStep {
    VIDEO_STEP_NONE = 0,
    VIDEO_STEP_START,
    VIDEO_STEP_WINDOW,
    VIDEO_STEP_RENDERER,
    VIDEO_STEP_BUFFER
};
// Null, or the words with which the step is to fail as if the system refused it.
const char* VideoStepRefusal(VideoStep step);
// 1 with the layout of a desktop to report instead of the display's own.
int DesktopFormatReplaced(PixelFormatInfo* format);

// Rows of height x (at least packedRow bytes) to lock the frame into instead of the
// display's own, with their pitch; null for the display's. The bytes are handed to the
// display when unlocked.
unsigned char* SurfaceRowsReplaced(int packedRow, int height, int* pitch);
// Sees the bytes written through each lock, as they go to the display.
void SurfaceUnlocked(const unsigned char* pixels, int pitch, int height);
// Each presented frame.
void SurfacePresented();

// 1 when the target of a link was taken before it reached the desktop's opener, with the
// opener's answer in *accepted.
int OpenUrlTaken(const char* target, int* accepted);

// How many of `wanted` bytes the next write of a file may pass: wanted while no fault is
// armed. 0 means the fault strikes now; *kill then says whether the process is to kill
// itself in the middle of the write instead of failing it as on a full disk.
size_t WriteFaultAllows(size_t wanted, int* kill);
// Counts bytes written against the armed fault.
void WriteFaultSpent(size_t written);
