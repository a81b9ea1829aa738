#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>
#elif defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace vembrik
{

// Four floats worked on lane by lane, for the detector's three bands at once.
// Every operation is the lane's own IEEE operation, written as the standard
// library writes max, min and clamp, so the results equal the scalar ones bit
// for bit.
using FloatLanes = float __attribute__ ((vector_size (16)));

// A comparison of two FloatLanes: each lane all ones where it holds, else 0.
using LaneMask = int __attribute__ ((vector_size (16)));
// Four bytes, one per lane.
using ByteLanes = unsigned char __attribute__ ((vector_size (4)));

inline FloatLanes lanes (float v) noexcept                                   { return FloatLanes { v, v, v, v }; }


// std::max (a, b) is a < b ? b : a, and maxps (x, y) is x > y ? x : y: with
// the operands swapped they agree on every input, NaN and signed zeros too
// (likewise for min), in one instruction instead of a compare and a blend.
inline FloatLanes lanesMax (FloatLanes a, FloatLanes b) noexcept
{
   #if defined(__SSE__)
    return (FloatLanes) _mm_max_ps ((__m128) b, (__m128) a);
   #else
    return a < b ? b : a;
   #endif
}

inline FloatLanes lanesMin (FloatLanes a, FloatLanes b) noexcept
{
   #if defined(__SSE__)
    return (FloatLanes) _mm_min_ps ((__m128) b, (__m128) a);
   #else
    return b < a ? b : a;
   #endif
}

// std::clamp (v, lo, hi) with lo <= hi: v < lo ? lo : (hi < v ? hi : v).
inline FloatLanes lanesClamp (FloatLanes v, float lo, float hi) noexcept
{
    return lanesMin (lanesMax (v, lanes (lo)), lanes (hi));
}

// Four consecutive floats of an array, and back.
inline FloatLanes loadLanes (const float* p) noexcept
{
    FloatLanes v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeLanes (float* p, FloatLanes v) noexcept     { __builtin_memcpy (p, &v, sizeof (v)); }

// For code written for either width of lanes (see WideLanes.h): a value in
// every lane, and consecutive floats of an array.
template <typename Lanes> struct LaneOps;

template <>
struct LaneOps<FloatLanes>
{
    static FloatLanes all (float v) noexcept             { return lanes (v); }
    static FloatLanes load (const float* p) noexcept     { return loadLanes (p); }

    // Four samples' band lanes (low, mid, high, idle each) turned into a
    // low, a mid and a high lane of the four samples.
    static void loadBands (const FloatLanes* perSample, FloatLanes (&bands)[3]) noexcept
    {
       #if defined(__SSE__)
        const auto r0 = (__m128) perSample[0], r1 = (__m128) perSample[1], r2 = (__m128) perSample[2], r3 = (__m128) perSample[3];
        const auto lowMid01 = _mm_unpacklo_ps (r0, r1), lowMid23 = _mm_unpacklo_ps (r2, r3);
        const auto high01 = _mm_unpackhi_ps (r0, r1), high23 = _mm_unpackhi_ps (r2, r3);
        bands[0] = (FloatLanes) _mm_movelh_ps (lowMid01, lowMid23);
        bands[1] = (FloatLanes) _mm_movehl_ps (lowMid23, lowMid01);
        bands[2] = (FloatLanes) _mm_movelh_ps (high01, high23);
       #else
        for (int band = 0; band < 3; ++band)
            for (int s = 0; s < 4; ++s)
                bands[band][s] = perSample[s][band];
       #endif
    }
};

// Four lanes that each hold 0 to 255, into four consecutive bytes.
inline void storeLaneBytes (unsigned char* p, LaneMask v) noexcept
{
   #if defined(__SSE2__)
    const auto halves = _mm_packs_epi32 ((__m128i) v, (__m128i) v);
    const auto bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (halves, halves));
   #else
    const auto bytes = __builtin_convertvector (v, ByteLanes);
   #endif
    __builtin_memcpy (p, &bytes, sizeof (bytes));
}

inline FloatLanes lanesSqrt (FloatLanes v) noexcept
{
   #if defined(__SSE__)
    return (FloatLanes) _mm_sqrt_ps ((__m128) v);
   #else
    return FloatLanes { __builtin_sqrtf (v[0]), __builtin_sqrtf (v[1]), __builtin_sqrtf (v[2]), __builtin_sqrtf (v[3]) };
   #endif
}

// value + c · (target − value), c the rise coefficient where the target is above.
inline FloatLanes followLanes (FloatLanes value, FloatLanes target, FloatLanes rise, FloatLanes fall) noexcept
{
    return value + (target > value ? rise : fall) * (target - value);
}

inline FloatLanes followLanes (FloatLanes value, FloatLanes target, float rise, float fall) noexcept
{
    return followLanes (value, target, lanes (rise), lanes (fall));
}

} // namespace vembrik
