#include "platform/platform_state.h"

#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/screen_words.h"
#include "platform/video_state.h"
#include "platform/window.h"
#include "platform/window_icon.h"

void ResetPlatformState() {
    AudioDeviceClose();
    VideoStop();
    // Cursors are tracked even while video is stopped (a hidden pointer among them).
    FreeCursors();
    Video() = VideoState{};
    SetClockFunction(nullptr);
    AudioDeviceChoose("");
    SetProgramIcon(nullptr, 0);
    ResetScreenWords();
}
