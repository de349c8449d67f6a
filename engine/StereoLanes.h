#pragma once

#include <emmintrin.h>

namespace orrelin::dsp
{
// A left and a right sample as the first two lanes of one SSE register, so that
// both channels of a unit take one instruction per step instead of two. Each
// lane takes exactly the IEEE steps of the one-channel code, in the same order,
// so it gives the same value to the bit: the build allows no fused multiply-add,
// and the helpers below keep std::min, std::max and std::clamp's choice of
// operand for NaN and for zeros of either sign. The upper two lanes carry
// whatever their operands held, and nothing reads them.
using Lanes = float __attribute__ ((vector_size (16)));

inline Lanes lanes (float left, float right) noexcept { return Lanes { left, right, left, right }; }
inline Lanes splat (float x) noexcept { return Lanes { x, x, x, x }; }

// Left and right swapped.
inline Lanes swapped (Lanes v) noexcept { return (Lanes) _mm_shuffle_ps ((__m128) v, (__m128) v, _MM_SHUFFLE (2, 3, 0, 1)); }

// Lanes 0, 1, 0, 1.
inline Lanes pairTwice (Lanes v) noexcept { return (Lanes) _mm_movelh_ps ((__m128) v, (__m128) v); }

// Lanes 0, 0, 1, 1.
inline Lanes lanePairs (Lanes v) noexcept { return (Lanes) _mm_unpacklo_ps ((__m128) v, (__m128) v); }

// Lanes 2 and 3 brought down to lanes 0 and 1.
inline Lanes upperHalf (Lanes v) noexcept { return (Lanes) _mm_movehl_ps ((__m128) v, (__m128) v); }

// std::max (a, b): b where a < b, else a (also when either is NaN).
inline Lanes maxOf (Lanes a, Lanes b) noexcept { return (Lanes) _mm_max_ps ((__m128) b, (__m128) a); }

// std::min (a, b): b where b < a, else a (also when either is NaN).
inline Lanes minOf (Lanes a, Lanes b) noexcept { return (Lanes) _mm_min_ps ((__m128) b, (__m128) a); }

// std::clamp (v, low, high) for low <= high: NaN stays NaN, and a zero stays
// the zero it was.
inline Lanes clampOf (Lanes v, Lanes low, Lanes high) noexcept
{
    return (Lanes) _mm_min_ps ((__m128) high, _mm_max_ps ((__m128) low, (__m128) v));
}

inline Lanes absOf (Lanes v) noexcept
{
    return (Lanes) _mm_andnot_ps (_mm_set1_ps (-0.0f), (__m128) v);
}

// Lane by lane, ifTrue where the mask of a comparison is set, else ifFalse.
template <typename Mask>
inline Lanes select (Mask mask, Lanes ifTrue, Lanes ifFalse) noexcept
{
    const __m128 bits = (__m128) mask;
    return (Lanes) _mm_or_ps (_mm_and_ps (bits, (__m128) ifTrue), _mm_andnot_ps (bits, (__m128) ifFalse));
}

// x in lane 0, for one-sample steps that must not branch on the signal.
inline Lanes single (float x) noexcept { return (Lanes) _mm_set_ss (x); }

// a > b ? ifGreater : otherwise, as a selection rather than a branch: where the
// signal decides, a mispredicted branch throws away much of the sample's work.
inline float whereGreater (float a, float b, float ifGreater, float otherwise) noexcept
{
    return select (single (a) > single (b), single (ifGreater), single (otherwise))[0];
}

// std::clamp (v, low, high) for low <= high, without a branch.
inline float clamped (float v, float low, float high) noexcept
{
    return clampOf (single (v), single (low), single (high))[0];
}
} // namespace orrelin::dsp
