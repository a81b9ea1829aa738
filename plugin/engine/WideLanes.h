#pragma once

// Eight floats lane by lane, for the feed-forward stages of the AVX2 build:
// the same operations as FloatLanes, twice as wide. Every function carries
// the AVX2 target, so only code built for AVX2 can call them.

#include "engine/FloatLanes.h"
#include "engine/WideInstructions.h"

// GCC only: the stage templates that use these carry no target of their own
// and are inlined into the AVX2 entry point; clang checks the vector ABI in
// the template itself and refuses. Its builds (the sanitizer runs) take the
// four-lane stages on the AVX2 path, with the same values.
#if VEMBRIK_HAS_WIDE_PATH && ! defined(__clang__)
 #define VEMBRIK_WIDE_LANES 1
#else
 #define VEMBRIK_WIDE_LANES 0
#endif

#if VEMBRIK_WIDE_LANES

#include <immintrin.h>

// Code that includes this is built for baseline x86-64; these functions are
// only ever inlined into functions built for AVX2, so the warning that an
// AVX vector is returned without AVX does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vembrik
{

using WideLanes = float __attribute__ ((vector_size (32)));
using WideMask = int __attribute__ ((vector_size (32)));

template <>
struct LaneOps<WideLanes>
{
    VEMBRIK_WIDE_TARGET static WideLanes all (float v) noexcept { return WideLanes { v, v, v, v, v, v, v, v }; }

    VEMBRIK_WIDE_TARGET static WideLanes load (const float* p) noexcept
    {
        WideLanes v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    // As the four-lane loadBands, eight samples: samples s and s + 4 share a
    // register, so that one four-by-four transpose in each half serves both.
    VEMBRIK_WIDE_TARGET static void loadBands (const FloatLanes* perSample, WideLanes (&bands)[3]) noexcept
    {
        __m256 r[4];
        for (int s = 0; s < 4; ++s)
            r[s] = _mm256_insertf128_ps (_mm256_castps128_ps256 ((__m128) perSample[s]), (__m128) perSample[s + 4], 1);
        const auto r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3];
        const auto lowMid01 = _mm256_unpacklo_ps (r0, r1), lowMid23 = _mm256_unpacklo_ps (r2, r3);
        const auto high01 = _mm256_unpackhi_ps (r0, r1), high23 = _mm256_unpackhi_ps (r2, r3);
        bands[0] = (WideLanes) _mm256_shuffle_ps (lowMid01, lowMid23, _MM_SHUFFLE (1, 0, 1, 0));
        bands[1] = (WideLanes) _mm256_shuffle_ps (lowMid01, lowMid23, _MM_SHUFFLE (3, 2, 3, 2));
        bands[2] = (WideLanes) _mm256_shuffle_ps (high01, high23, _MM_SHUFFLE (1, 0, 1, 0));
    }
};

VEMBRIK_WIDE_TARGET inline void storeLanes (float* p, WideLanes v) noexcept  { __builtin_memcpy (p, &v, sizeof (v)); }

// As lanesMax and lanesMin: the operands swapped, so that they agree with
// std::max and std::min on every input.
VEMBRIK_WIDE_TARGET inline WideLanes lanesMax (WideLanes a, WideLanes b) noexcept
{
    return (WideLanes) _mm256_max_ps ((__m256) b, (__m256) a);
}

VEMBRIK_WIDE_TARGET inline WideLanes lanesMin (WideLanes a, WideLanes b) noexcept
{
    return (WideLanes) _mm256_min_ps ((__m256) b, (__m256) a);
}

VEMBRIK_WIDE_TARGET inline WideLanes lanesClamp (WideLanes v, float lo, float hi) noexcept
{
    return lanesMin (lanesMax (v, LaneOps<WideLanes>::all (lo)), LaneOps<WideLanes>::all (hi));
}

VEMBRIK_WIDE_TARGET inline WideLanes lanesSqrt (WideLanes v) noexcept
{
    return (WideLanes) _mm256_sqrt_ps ((__m256) v);
}

VEMBRIK_WIDE_TARGET inline void storeLaneBytes (unsigned char* p, WideMask v) noexcept
{
    LaneMask halves[2];
    __builtin_memcpy (halves, &v, sizeof (halves));
    storeLaneBytes (p, halves[0]);
    storeLaneBytes (p + 4, halves[1]);
}

} // namespace vembrik

#endif
