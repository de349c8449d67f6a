#pragma once

#include <cstdint>
#include <optional>

namespace orrelin
{
// The clock the editor's animations (the wandering halo dots, the routing box's
// breathing) run on. It runs while audio blocks arrive and holds still while none do,
// as nothing moves in the engine then either: an editor with nothing playing asks its
// window for no drawing at all. When blocks come again it goes on from where it stood.
class AnimationClock
{
public:
    AnimationClock (double startMs, std::uint32_t blocksProcessed) noexcept
        : clockMs (startMs), lastFrameMs (startMs), lastBlocks (blocksProcessed)
    {
    }

    // The animations' reading for a frame at this reading of the millisecond counter, or
    // nothing when no audio block has run since the last frame.
    std::optional<double> frameAt (double nowMs, std::uint32_t blocksProcessed) noexcept
    {
        const auto elapsedMs = nowMs - lastFrameMs;
        lastFrameMs = nowMs;
        if (blocksProcessed == lastBlocks)
            return std::nullopt;

        lastBlocks = blocksProcessed;
        clockMs += elapsedMs;
        return clockMs;
    }

private:
    double clockMs, lastFrameMs;
    std::uint32_t lastBlocks;
};
} // namespace orrelin
