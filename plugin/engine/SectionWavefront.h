#pragma once

// One channel's detection path on the AVX2 path: the seven filter sections
// (input high-pass, input low-pass, rumble high-pass, then the band split:
// low-band low-pass, mid-band high-pass, high-band high-pass, and after the
// mid-band high-pass its low-pass) each in a lane of one eight-lane vector.
// A section takes its input from the section before it, so the lanes run a
// sample apart: at step t the input high-pass works on sample t, the input
// low-pass on sample t − 1, and so on down to the mid-band low-pass on
// sample t − 4. Every lane does the scalar section's operations in its order,
// so each output is the scalar cascade's, bit for bit; what changes is that
// one step does the work of all seven sections.

#include "engine/FilterBank.h"
#include "engine/WideInstructions.h"

#include <array>

#if VEMBRIK_HAS_WIDE_PATH
 #include <immintrin.h>
#endif

namespace vembrik
{

struct SectionWavefront
{
    // The sections' lanes; lane 7 idles at zero.
    enum Lane { inputHighPass, inputLowPass, rumbleHighPass, lowBandLowPass, midBandHighPass, highBandHighPass, midBandLowPass };
    static constexpr int lanes = 8;
    static constexpr int stages = 4;    // the deepest lane's delay, in samples
    alignas (32) std::array<float, lanes> b0 {}, b1 {}, b2 {}, a1 {}, a2 {}, s0 {}, s1 {};

    void take (Lane lane, const FilterPair::Section& section) noexcept;
    void keep (Lane lane, FilterPair::Section& section) const noexcept;

    // All seven sections, in the lanes' order.
    template <typename... Sections>
    void takeInLaneOrder (const Sections&... sections) noexcept
    {
        static_assert (sizeof... (Sections) == midBandLowPass + 1);
        int lane = 0;
        (take ((Lane) lane++, sections), ...);
    }

    template <typename... Sections>
    void keepInLaneOrder (Sections&... sections) const noexcept
    {
        static_assert (sizeof... (Sections) == midBandLowPass + 1);
        int lane = 0;
        (keep ((Lane) lane++, sections), ...);
    }

    // The detection signal c (after the rumble filter) and the three bands of
    // `count` gated samples; only where wideInstructionsAvailable().
    void run (const float* gated, int count, float* detection, float* low, float* mid, float* high) noexcept;

   #if VEMBRIK_HAS_WIDE_PATH
    // As run, with each gated sample asked of `source.gatedAt (t)`, once and
    // in order, just before the step that takes it in: the source's own work
    // per sample then overlaps the steps, each of which waits on the one
    // before. Only where wideInstructionsAvailable().
    template <typename Source>
    VEMBRIK_WIDE_TARGET void runFrom (Source& source, int count, float* detection, float* low, float* mid, float* high) noexcept;
   #endif
};

#if VEMBRIK_HAS_WIDE_PATH

namespace wavefront
{
    // Which lane each lane takes its input from (the input high-pass takes the
    // new sample, the idle lane its own zero), and each lane's delay.
    using W = SectionWavefront;
    alignas (32) inline constexpr int inputLane[W::lanes] = { 0, W::inputHighPass, W::inputLowPass, W::rumbleHighPass, W::rumbleHighPass,
                                                               W::rumbleHighPass, W::midBandHighPass, 7 };
    alignas (32) inline constexpr int stageOf[W::lanes] = { 0, 1, 2, 3, 3, 3, 4, 0 };

    struct Registers
    {
        __m256 b0, b1, b2, a1, a2, s0, s1, y;
    };

    struct Outputs
    {
        int count;
        float *detection, *low, *mid, *high;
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

    // A step in the middle of a run, with every lane on a sample of it; its
    // outputs: the detection signal of sample t − 2, the low and high bands
    // of t − 3, the mid band of t − 4.
    VEMBRIK_WIDE_TARGET inline void fullStep (Registers& r, const Outputs& out, __m256i from, int t, float gated) noexcept
    {
        step (r, inputOf (r.y, from, gated));
        const auto first = _mm256_castps256_ps128 (r.y), second = _mm256_extractf128_ps (r.y, 1);
        out.detection[t - 2] = _mm_cvtss_f32 (_mm_permute_ps (first, 2));
        out.low[t - 3] = _mm_cvtss_f32 (_mm_permute_ps (first, 3));
        out.high[t - 3] = _mm_cvtss_f32 (_mm_permute_ps (second, 1));
        out.mid[t - 4] = _mm_cvtss_f32 (_mm_permute_ps (second, 2));
    }

    // A step at the start or the end of a run, where some lanes have no
    // sample yet or none left: those keep their state, and only the outputs
    // of samples in the run are stored.
    VEMBRIK_WIDE_TARGET inline void partialStep (Registers& r, const Outputs& out, __m256i from, __m256i stage, int t, float gated) noexcept
    {
        const auto sampleIndex = _mm256_sub_epi32 (_mm256_set1_epi32 (t), stage);
        const auto inRun = _mm256_andnot_si256 (_mm256_cmpgt_epi32 (_mm256_setzero_si256(), sampleIndex),
                                                _mm256_cmpgt_epi32 (_mm256_set1_epi32 (out.count), sampleIndex));
        const auto before = r;
        step (r, inputOf (r.y, from, gated));
        r.s0 = _mm256_blendv_ps (before.s0, r.s0, _mm256_castsi256_ps (inRun));
        r.s1 = _mm256_blendv_ps (before.s1, r.s1, _mm256_castsi256_ps (inRun));

        alignas (32) float y[W::lanes];
        _mm256_store_ps (y, r.y);
        const auto inside = [&out] (int sample) { return sample >= 0 && sample < out.count; };
        if (inside (t - 2))
            out.detection[t - 2] = y[2];
        if (inside (t - 3))
        {
            out.low[t - 3] = y[3];
            out.high[t - 3] = y[5];
        }
        if (inside (t - 4))
            out.mid[t - 4] = y[6];
    }
}

template <typename Source>
VEMBRIK_WIDE_TARGET void SectionWavefront::runFrom (Source& source, int count, float* detection, float* low, float* mid, float* high) noexcept
{
    using namespace wavefront;
    Registers r { _mm256_load_ps (b0.data()), _mm256_load_ps (b1.data()), _mm256_load_ps (b2.data()), _mm256_load_ps (a1.data()),
                  _mm256_load_ps (a2.data()), _mm256_load_ps (s0.data()), _mm256_load_ps (s1.data()), _mm256_setzero_ps() };
    const auto from = _mm256_load_si256 ((const __m256i*) inputLane);
    const auto stage = _mm256_load_si256 ((const __m256i*) stageOf);
    const Outputs out { count, detection, low, mid, high };

    int t = 0;
    if (count > stages)
    {
        for (; t < stages; ++t)
            partialStep (r, out, from, stage, t, source.gatedAt (t));
        for (; t < count; ++t)
            fullStep (r, out, from, t, source.gatedAt (t));
    }
    for (; t < count + stages; ++t)
        partialStep (r, out, from, stage, t, t < count ? source.gatedAt (t) : 0.0f);

    _mm256_store_ps (s0.data(), r.s0);
    _mm256_store_ps (s1.data(), r.s1);
}

#endif

} // namespace vembrik
