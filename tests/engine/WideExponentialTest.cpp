// The eight-lane exponential against the C library's expf, bit for bit.
#include "engine/WideExponential.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace vembrik;

namespace
{
    uint32_t bitsOf (float x)
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    }

    float floatOf (uint32_t b)
    {
        float x;
        std::memcpy (&x, &b, sizeof (x));
        return x;
    }

    // The processor can run the lanes; whether the library agrees with them is
    // what the tests ask, so they do not go by wideExponentialAvailable().
    bool processorRunsTheLanes()
    {
       #if defined(__x86_64__) && defined(__GNUC__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
       #else
        return false;
       #endif
    }

    // How many of the values differ from the library's, in bits; the first few are reported.
    int countDifferences (const std::vector<float>& xs)
    {
        auto wide = xs;
        wideExponentials (wide.data(), (int) wide.size());
        int differences = 0;
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const auto expected = std::exp (xs[i]);
            if (bitsOf (wide[i]) != bitsOf (expected) && ! (std::isnan (wide[i]) && std::isnan (expected)))
            {
                if (++differences <= 5)
                    ADD_FAILURE() << "expf(" << std::hexfloat << xs[i] << ") is " << expected << ", the lanes give " << wide[i];
            }
        }
        return differences;
    }
}

TEST (WideExponential, EqualsTheLibraryAcrossItsRange)
{
    if (! processorRunsTheLanes())
        GTEST_SKIP() << "no AVX2 and FMA on this processor";

   #ifdef __GLIBC__
    EXPECT_TRUE (wideExponentialAvailable()) << "the engine's probe refuses the lanes on the library they copy";
   #endif

    // Every float between 0 and ±88 once checked here, outside the suite; the
    // suite walks them with a stride, densely where the detector's values lie.
    struct Walk { float from, to; uint32_t stride; };
    const Walk walks[] = {
        { -0.0f, -3.36f, 61 },      // the detector's e^(−0.42·E), E in [0, 8]
        { -3.36f, -88.0f, 1009 },
        { 0.0f, 88.0f, 1013 },
        { -0.0f, -1.0e-30f, 7919 },  // tiny and subnormal arguments
    };
    for (const auto& w : walks)
    {
        std::vector<float> xs;
        for (auto b = bitsOf (w.from); b <= bitsOf (w.to); b += w.stride)
            xs.push_back (floatOf (b));
        EXPECT_EQ (countDifferences (xs), 0) << "from " << w.from << " to " << w.to;
    }
}

TEST (WideExponential, ValuesOutsideItsRangeTakeTheLibrarysPathWhereverTheyStand)
{
    if (! processorRunsTheLanes())
        GTEST_SKIP() << "no AVX2 and FMA on this processor";

    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float strange[] = { nan, inf, -inf, 88.0f, -88.0f, 88.8f, -104.0f, -150.0f, 1.0e30f, -1.0e30f };

    // Each strange value at every position of a block of eight among ordinary
    // ones, and in the tail of a count that is not a multiple of eight.
    for (auto x : strange)
        for (int at = 0; at < 11; ++at)
        {
            std::vector<float> xs (11);
            for (int i = 0; i < 11; ++i)
                xs[(size_t) i] = -0.3f * (float) i;
            xs[(size_t) at] = x;
            EXPECT_EQ (countDifferences (xs), 0) << "value " << x << " at " << at;
        }
}
