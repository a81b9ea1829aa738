#include "engine/SectionWavefront.h"
#include "engine/WideInstructions.h"

#if VEMBRIK_HAS_WIDE_PATH
 #include <immintrin.h>
#endif

namespace vembrik
{

void SectionWavefront::take (Lane lane, const FilterPair::Section& section) noexcept
{
    const auto k = (size_t) lane;
    b0[k] = section.b0; b1[k] = section.b1; b2[k] = section.b2; a1[k] = section.a1; a2[k] = section.a2;
    s0[k] = section.s0; s1[k] = section.s1;
}

void SectionWavefront::keep (Lane lane, FilterPair::Section& section) const noexcept
{
    section.s0 = s0[(size_t) lane];
    section.s1 = s1[(size_t) lane];
}

#if VEMBRIK_HAS_WIDE_PATH

namespace
{
    // Which lane each lane takes its input from (the input high-pass takes the
    // new sample, the idle lane its own zero), and each lane's delay.
    using W = SectionWavefront;
    alignas (32) constexpr int inputLane[W::lanes] = { 0, W::inputHighPass, W::inputLowPass, W::rumbleHighPass, W::rumbleHighPass,
                                                        W::rumbleHighPass, W::midBandHighPass, 7 };
    alignas (32) constexpr int stageOf[W::lanes] = { 0, 1, 2, 3, 3, 3, 4, 0 };

    struct Registers
    {
        __m256 b0, b1, b2, a1, a2, s0, s1, y;
    };

    // y = b0·x + s0; s0 = b1·x − a1·y + s1; s1 = b2·x − a2·y, each lane.
    VEMBRIK_WIDE_TARGET inline void step (Registers& r, __m256 x) noexcept
    {
        r.y = _mm256_add_ps (_mm256_mul_ps (r.b0, x), r.s0);
        r.s0 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (r.b1, x), _mm256_mul_ps (r.a1, r.y)), r.s1);
        r.s1 = _mm256_sub_ps (_mm256_mul_ps (r.b2, x), _mm256_mul_ps (r.a2, r.y));
    }

    VEMBRIK_WIDE_TARGET inline __m256 inputOf (__m256 previous, __m256i from, float sample) noexcept
    {
        return _mm256_blend_ps (_mm256_permutevar8x32_ps (previous, from), _mm256_set1_ps (sample), 1);
    }

    struct Run
    {
        const float* gated;
        int count;
        float *detection, *low, *mid, *high;
    };

    // The lanes' outputs of step t: the detection signal of sample t − 2, the
    // low and high bands of t − 3, the mid band of t − 4.
    VEMBRIK_WIDE_TARGET inline void storeOutputs (const Run& run, __m256 y, int t) noexcept
    {
        const auto first = _mm256_castps256_ps128 (y), second = _mm256_extractf128_ps (y, 1);
        run.detection[t - 2] = _mm_cvtss_f32 (_mm_permute_ps (first, 2));
        run.low[t - 3] = _mm_cvtss_f32 (_mm_permute_ps (first, 3));
        run.high[t - 3] = _mm_cvtss_f32 (_mm_permute_ps (second, 1));
        run.mid[t - 4] = _mm_cvtss_f32 (_mm_permute_ps (second, 2));
    }

    VEMBRIK_WIDE_TARGET inline void fullStep (Registers& r, const Run& run, __m256i from, int t) noexcept
    {
        step (r, inputOf (r.y, from, run.gated[t]));
        storeOutputs (run, r.y, t);
    }

    // A step at the start or the end of a run, where some lanes have no
    // sample yet or none left: those keep their state, and only the outputs
    // of samples in the run are stored.
    VEMBRIK_WIDE_TARGET inline void partialStep (Registers& r, const Run& run, __m256i from, __m256i stage, int t) noexcept
    {
        const auto sampleIndex = _mm256_sub_epi32 (_mm256_set1_epi32 (t), stage);
        const auto inRun = _mm256_andnot_si256 (_mm256_cmpgt_epi32 (_mm256_setzero_si256(), sampleIndex),
                                                _mm256_cmpgt_epi32 (_mm256_set1_epi32 (run.count), sampleIndex));
        const auto before = r;
        step (r, inputOf (r.y, from, t < run.count ? run.gated[t] : 0.0f));
        r.s0 = _mm256_blendv_ps (before.s0, r.s0, _mm256_castsi256_ps (inRun));
        r.s1 = _mm256_blendv_ps (before.s1, r.s1, _mm256_castsi256_ps (inRun));

        alignas (32) float y[SectionWavefront::lanes];
        _mm256_store_ps (y, r.y);
        auto inside = [&run] (int sample) { return sample >= 0 && sample < run.count; };
        if (inside (t - 2))
            run.detection[t - 2] = y[2];
        if (inside (t - 3))
        {
            run.low[t - 3] = y[3];
            run.high[t - 3] = y[5];
        }
        if (inside (t - 4))
            run.mid[t - 4] = y[6];
    }
}

VEMBRIK_WIDE_TARGET void SectionWavefront::run (const float* gated, int count, float* detection, float* low, float* mid, float* high) noexcept
{
    Registers r { _mm256_load_ps (b0.data()), _mm256_load_ps (b1.data()), _mm256_load_ps (b2.data()), _mm256_load_ps (a1.data()),
                  _mm256_load_ps (a2.data()), _mm256_load_ps (s0.data()), _mm256_load_ps (s1.data()), _mm256_setzero_ps() };
    const auto from = _mm256_loadu_si256 ((const __m256i*) inputLane);
    const auto stage = _mm256_loadu_si256 ((const __m256i*) stageOf);
    const Run run { gated, count, detection, low, mid, high };

    int t = 0;
    if (count > stages)
    {
        for (; t < stages; ++t)
            partialStep (r, run, from, stage, t);
        for (; t < count; ++t)
            fullStep (r, run, from, t);
    }
    for (; t < count + stages; ++t)
        partialStep (r, run, from, stage, t);

    _mm256_store_ps (s0.data(), r.s0);
    _mm256_store_ps (s1.data(), r.s1);
}

#else

void SectionWavefront::run (const float*, int, float*, float*, float*, float*) noexcept {}

#endif

} // namespace vembrik
