#include "editor/AnimationClock.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using orrelin::AnimationClock;

TEST (AnimationClock, RunsOnlyWhileBlocksArriveAndGoesOnFromWhereItStood)
{
    struct Frame
    {
        double nowMs;
        std::uint32_t blocks;
        std::optional<double> expected;
    };

    // Starts at 1000 ms with 7 blocks run.
    const Frame frames[] {
        { 1033.0, 7, std::nullopt },   // nothing played yet
        { 1066.0, 9, 1033.0 },         // blocks came: it runs for the frame since the last
        { 1100.0, 12, 1067.0 },
        { 1133.0, 12, std::nullopt },  // stopped: holds still
        { 5000.0, 12, std::nullopt },
        { 5033.0, 13, 1100.0 },        // goes on by one frame, not by the pause
        { 5066.0, 0xffffffffu, 1133.0 },
        { 5100.0, 2, 1167.0 },         // the counter wraps
    };

    AnimationClock clock (1000.0, 7);
    for (const auto& frame : frames)
    {
        SCOPED_TRACE (frame.nowMs);
        EXPECT_EQ (clock.frameAt (frame.nowMs, frame.blocks), frame.expected);
    }
}
} // namespace
