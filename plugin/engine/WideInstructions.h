#pragma once

// The detector's chunk stages are built twice: for baseline x86-64 (SSE2) and
// for AVX2, whose three-operand forms and blends need fewer instructions. The
// engine chooses once, when it is prepared. The wide build leaves FMA out on
// purpose: contracting a · b + c into one rounding changes values, and every
// value must be the same on both paths. (The eight-lane exponential uses FMA
// because the library's expf it copies does.)
//
// A stage's body is forced inline into two small entry points, one of them
// carrying the AVX2 target; code it does not inline runs as baseline code.

namespace vembrik
{

#if defined(__x86_64__) && defined(__GNUC__)
 #define VEMBRIK_HAS_WIDE_PATH 1
 #define VEMBRIK_WIDE_TARGET __attribute__ ((target ("avx2")))
#else
 #define VEMBRIK_HAS_WIDE_PATH 0
 #define VEMBRIK_WIDE_TARGET
#endif

// Whether this processor runs the AVX2 build of the stages.
inline bool wideInstructionsAvailable() noexcept
{
   #if VEMBRIK_HAS_WIDE_PATH
    __builtin_cpu_init();   // safe to repeat; needed when called before static initialisation ends
    return __builtin_cpu_supports ("avx2");
   #else
    return false;
   #endif
}

} // namespace vembrik
