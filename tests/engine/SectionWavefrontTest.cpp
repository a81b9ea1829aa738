// The seven detection sections in the lanes of one vector, against the same
// sections run one after the other, sample by sample.
#include "engine/SectionWavefront.h"
#include "engine/WideInstructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace vembrik;

namespace
{
    using W = SectionWavefront;

    struct Cascade
    {
        FilterPair::Section sections[7];    // in the lanes' order

        // The detection signal and the three bands of one gated sample, as the scalar path runs them.
        std::array<float, 4> process (float gated) noexcept
        {
            auto& s = sections;
            const auto c = s[W::rumbleHighPass].process (s[W::inputLowPass].process (s[W::inputHighPass].process (gated)));
            const auto low = s[W::lowBandLowPass].process (c);
            const auto mid = s[W::midBandLowPass].process (s[W::midBandHighPass].process (c));
            const auto high = s[W::highBandHighPass].process (c);
            return { c, low, mid, high };
        }
    };

    Cascade detectionCascade (double rate)
    {
        struct Design { FilterPair::Kind kind; float hz; };
        using K = FilterPair::Kind;
        const Design designs[7] = { { K::highPass, 60.0f }, { K::lowPass, 9000.0f }, { K::highPass, 45.0f }, { K::lowPass, 220.0f },
                                    { K::highPass, 220.0f }, { K::highPass, 2500.0f }, { K::lowPass, 2500.0f } };
        Cascade cascade {};
        for (int k = 0; k < 7; ++k)
        {
            FilterPair pair;
            pair.setCutoff (designs[k].kind, rate, designs[k].hz);
            cascade.sections[k] = pair.section (0);
        }
        return cascade;
    }

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }
}

// Runs of every length that matters (none, shorter than the lanes' delay,
// just past it, a whole chunk) follow each other, each starting from the
// state the one before kept, over a signal with hits, silence and a large
// value; every output and the kept state equal the scalar cascade's.
TEST (SectionWavefront, EveryOutputAndStateEqualsTheSectionsRunOneAfterTheOther)
{
    if (! wideInstructionsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";

    auto scalar = detectionCascade (48000.0);
    W wave;
    for (int k = 0; k < 7; ++k)
        wave.take ((W::Lane) k, scalar.sections[k]);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    int sample = 0;
    for (int count : { 0, 1, 3, 4, 5, 2, 17, 256, 1, 100, 0, 256 })
    {
        std::vector<float> gated ((size_t) count);
        for (auto& g : gated)
        {
            const auto t = sample++;
            g = t % 300 < 40 ? noise (random) * std::exp (-0.05f * (float) (t % 300)) : (t % 700 == 0 ? 30.0f : 0.0f);
        }
        std::vector<float> c ((size_t) count), low ((size_t) count), mid ((size_t) count), high ((size_t) count);
        wave.run (gated.data(), count, c.data(), low.data(), mid.data(), high.data());

        for (int i = 0; i < count; ++i)
        {
            const auto expected = scalar.process (gated[(size_t) i]);
            const float got[4] = { c[(size_t) i], low[(size_t) i], mid[(size_t) i], high[(size_t) i] };
            for (int out = 0; out < 4; ++out)
                ASSERT_TRUE (sameBits (got[out], expected[(size_t) out]))
                    << "run of " << count << ", sample " << i << ", output " << out << ": " << got[out] << " against " << expected[(size_t) out];
        }
        for (int k = 0; k < 7; ++k)
        {
            FilterPair::Section kept = scalar.sections[k];
            wave.keep ((W::Lane) k, kept);
            EXPECT_TRUE (sameBits (kept.s0, scalar.sections[k].s0) && sameBits (kept.s1, scalar.sections[k].s1))
                << "section " << k << " after a run of " << count;
        }
    }
}
