#include "platform/frame_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t kMs = 1000000;

TEST(FramePacing, RateGivesThePeriodAndAnUnknownRateSixtyHertz) {
    EXPECT_EQ(FramePacerForRate(50).periodNs, 20 * kMs);
    EXPECT_EQ(FramePacerForRate(144).periodNs, 1000000000 / 144);
    EXPECT_EQ(FramePacerForRate(0).periodNs, 1000000000 / 60);
    EXPECT_EQ(FramePacerForRate(-1).periodNs, 1000000000 / 60);
}

// Frames shown at the given times on a 50 Hz display, and the wait after each.
TEST(FramePacing, EachFrameWaitsForTheNextRefreshUnlessItIsLate) {
    struct Step {
        int64_t shownAt;
        int64_t wait;
    };
    const Step steps[] = {
        {1000 * kMs, 0},                                 // the first frame starts the rhythm
        {1003 * kMs, 17 * kMs},                          // drawn in 3 ms: waits out the period
        {1025 * kMs, 15 * kMs},                          // the rhythm holds: next refresh at 1040
        {1070 * kMs, 0},                                 // late: no wait, a new rhythm from here
        {1071 * kMs, 19 * kMs}, {1090 * kMs, 20 * kMs},  // drawn in no time: a whole period
        {5000 * kMs, 0},                                 // after an idle spell the frame is shown at once
    };
    FramePacer pacer = FramePacerForRate(50);
    for (const Step& s : steps) {
        EXPECT_EQ(FramePacerWait(&pacer, s.shownAt), s.wait) << "frame at " << s.shownAt / kMs << " ms";
    }
}

TEST(FramePacing, AnUnpacedPresenterNeverWaits) {
    FramePacer pacer;
    EXPECT_EQ(FramePacerWait(&pacer, 5 * kMs), 0);
    EXPECT_EQ(FramePacerWait(&pacer, 6 * kMs), 0);
}

}  // namespace
