#include "platform/frame_pacing.h"

namespace {
// The usual rate, for displays (such as a virtual X server) that report none.
constexpr int kDefaultRefreshHz = 60;
constexpr int64_t kSecondNs = 1000000000;
}  // namespace

FramePacer FramePacerForRate(int refreshHz) {
    FramePacer pacer;
    pacer.periodNs = kSecondNs / (refreshHz > 0 ? refreshHz : kDefaultRefreshHz);
    return pacer;
}

int64_t FramePacerWait(FramePacer* pacer, int64_t nowNs) {
    if (pacer->periodNs <= 0) return 0;
    int64_t wait = pacer->nextNs - nowNs;
    if (wait <= 0 || wait > pacer->periodNs) {
        // Late, idle or the first frame: the next refresh period starts now.
        pacer->nextNs = nowNs + pacer->periodNs;
        return 0;
    }
    pacer->nextNs += pacer->periodNs;
    return wait;
}
