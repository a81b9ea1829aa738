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

#include <array>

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

    // The detection signal c (after the rumble filter) and the three bands of
    // `count` gated samples; only where wideInstructionsAvailable().
    void run (const float* gated, int count, float* detection, float* low, float* mid, float* high) noexcept;
};

} // namespace vembrik
