// Paces the frames of a presenter that shows them at once, as a display's vertical sync
// would: one frame per refresh period, so that loops that draw every frame (title, fades,
// outro) draw none that the screen never shows.
#pragma once

#include <cstdint>

struct FramePacer {
    int64_t periodNs = 0;  // 0: no pacing
    int64_t nextNs = 0;    // when the next frame may be shown; 0 before the first
};

// The refresh rate in Hz (0 or less when the display does not say) to a pacer's period.
FramePacer FramePacerForRate(int refreshHz);
// A frame was shown at nowNs: returns how long to wait before composing the next one, and
// moves the pacer on. A frame that comes late, or after an idle spell, waits for nothing.
int64_t FramePacerWait(FramePacer* pacer, int64_t nowNs);
