/*
 * Moves the filter coefficients and state between FilterPair sections and the wavefront's lanes,
 * and gives run a source that reads gated samples straight from an array. Without the wide path,
 * run writes nothing.
 */
#include "engine/SectionWavefront.h"

namespace vembrik
{

// Copies all five coefficients and both state words into the lane, while keep copies back only s0
// and s1, the only values runFrom stores.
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
    struct GatedArray
    {
        const float* gated;
        forcedinline float gatedAt (int t) const noexcept   { return gated[t]; }
    };
}

VEMBRIK_WIDE_TARGET void SectionWavefront::run (const float* gated, int count, float* detection, float* low, float* mid, float* high) noexcept
{
    GatedArray source { gated };
    runFrom (source, count, detection, low, mid, high);
}

#else

void SectionWavefront::run (const float*, int, float*, float*, float*, float*) noexcept {}

#endif

} // namespace vembrik
