#pragma once

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace vembrik
{

// Four floats worked on lane by lane, for the detector's three bands at once.
// Every operation is the lane's own IEEE operation, written as the standard
// library writes max, min and clamp, so the results equal the scalar ones bit
// for bit.
using FloatLanes = float __attribute__ ((vector_size (16)));

inline FloatLanes lanes (float v) noexcept                                   { return FloatLanes { v, v, v, v }; }
inline FloatLanes lanesMax (FloatLanes a, FloatLanes b) noexcept             { return a < b ? b : a; }
inline FloatLanes lanesMin (FloatLanes a, FloatLanes b) noexcept             { return b < a ? b : a; }
inline FloatLanes lanesClamp (FloatLanes v, float lo, float hi) noexcept
{
    return v < lanes (lo) ? lanes (lo) : (lanes (hi) < v ? lanes (hi) : v);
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
inline FloatLanes followLanes (FloatLanes value, FloatLanes target, float rise, float fall) noexcept
{
    return value + (target > value ? lanes (rise) : lanes (fall)) * (target - value);
}

} // namespace vembrik
