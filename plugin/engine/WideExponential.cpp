#include "engine/WideExponential.h"
#include "engine/WideInstructions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if VEMBRIK_HAS_WIDE_PATH
 #include <immintrin.h>
#endif

namespace vembrik
{

#if VEMBRIK_HAS_WIDE_PATH

namespace
{
    // e^x = 2^(k/32) · 2^(r/32) with k = round(x · 32/ln 2) and r the rest;
    // 2^(k/32) is 2^(k div 32) · T[k mod 32], each T[i] kept as the bits of
    // 2^(i/32) less i · 2^47, so that adding k · 2^47 to them multiplies by
    // 2^(k div 32).
    constexpr double thirtyTwoOverLn2 = 0x1.71547652b82fep+5;
    constexpr double roundingShift = 0x1.8p+52;                 // rounds to an integer in the low bits
    constexpr double c0 = 0x1.c6af84b912394p-20, c1 = 0x1.ebfce50fac4f3p-13, c2 = 0x1.62e42ff0c52d6p-6;

    struct PowersOfTwo
    {
        std::array<int64_t, 32> bits {};

        PowersOfTwo() noexcept
        {
            for (int i = 0; i < 32; ++i)
            {
                // 2^(i/32) to the nearest double, from extended precision.
                const auto power = (double) std::exp2l ((long double) i / 32.0L);
                int64_t b;
                std::memcpy (&b, &power, sizeof (b));
                bits[(size_t) i] = b - ((int64_t) i << 47);
            }
        }
    };

    const PowersOfTwo& powersOfTwo() noexcept
    {
        static const PowersOfTwo table;
        return table;
    }

    __attribute__ ((target ("avx2,fma"))) __m256d exponentialOf (__m256d x, const int64_t* table) noexcept
    {
        const auto scale = _mm256_set1_pd (thirtyTwoOverLn2), shift = _mm256_set1_pd (roundingShift);
        const auto shifted = _mm256_fmadd_pd (scale, x, shift);
        const auto k = _mm256_castpd_si256 (shifted);
        const auto kd = _mm256_sub_pd (shifted, shift);
        const auto r = _mm256_fmsub_pd (scale, x, kd);
        const auto index = _mm256_and_si256 (k, _mm256_set1_epi64x (31));
        const auto t = _mm256_add_epi64 (_mm256_i64gather_epi64 ((const long long*) table, index, 8), _mm256_slli_epi64 (k, 47));
        const auto s = _mm256_castsi256_pd (t);
        const auto z = _mm256_fmadd_pd (r, _mm256_set1_pd (c0), _mm256_set1_pd (c1));
        const auto r2 = _mm256_mul_pd (r, r);
        auto y = _mm256_fmadd_pd (r, _mm256_set1_pd (c2), _mm256_set1_pd (1.0));
        y = _mm256_fmadd_pd (z, r2, y);
        return _mm256_mul_pd (y, s);
    }

    // |x| < 88 and not NaN: the range the computation above holds in.
    __attribute__ ((target ("avx2,fma"))) bool allInRange (__m256 x) noexcept
    {
        const auto magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x);
        return _mm256_movemask_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (88.0f), _CMP_LT_OQ)) == 0xff;
    }
}

namespace
{
    // A C library other than the one this copies (or one told by its tunables
    // to leave FMA aside) computes expf differently; this asks it a few
    // thousand values across the detector's range, [−3.36, 0], before the
    // engine relies on the copy.
    bool agreesWithTheLibrary() noexcept
    {
        constexpr int probes = 4096;
        alignas (32) float values[probes];
        for (int i = 0; i < probes; ++i)
            values[i] = -3.36f * (float) i / (float) probes - 1.0e-7f * (float) (i % 7);
        for (int i = 0; i < probes; i += 8)
        {
            alignas (32) float wide[8];
            std::memcpy (wide, values + i, sizeof (wide));
            wideExponentials (wide, 8);
            for (int j = 0; j < 8; ++j)
            {
                const auto expected = std::exp (values[i + j]);
                if (std::memcmp (&wide[j], &expected, sizeof (expected)) != 0)
                    return false;
            }
        }
        return true;
    }
}

bool wideExponentialAvailable() noexcept
{
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") && agreesWithTheLibrary();
    }();
    return available;
}

__attribute__ ((target ("avx2,fma"))) void wideExponentials (float* values, int count) noexcept
{
    const auto* table = powersOfTwo().bits.data();
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto x = _mm256_loadu_ps (values + i);
        if (! allInRange (x))
        {
            for (int j = i; j < i + 8; ++j)
                values[j] = std::exp (values[j]);
            continue;
        }
        const auto low = exponentialOf (_mm256_cvtps_pd (_mm256_castps256_ps128 (x)), table);
        const auto high = exponentialOf (_mm256_cvtps_pd (_mm256_extractf128_ps (x, 1)), table);
        _mm256_storeu_ps (values + i, _mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low)));
    }
    for (; i < count; ++i)
        values[i] = std::exp (values[i]);
}

#else

bool wideExponentialAvailable() noexcept { return false; }

void wideExponentials (float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = std::exp (values[i]);
}

#endif

} // namespace vembrik
