/*
 * Checks resampleBuffer against hand-worked values on short buffers and against rounded lengths on
 * long ones.
 */
#include "samples/Resampler.h"

#include <gtest/gtest.h>

using namespace vembrik;

TEST (Resampler, LengthsAndValues)
{
    struct Case { double from, to; std::vector<float> in; std::vector<float> out; };
    // 24000 to 48000 doubles the length, with midpoints between neighbours and the final input
    // held; 48000 to 24000 takes every second sample; a rate of 0 or below returns the input
    // unchanged.
    const Case cases[] = {
        { 24000.0, 48000.0, { 0, 1, 2, 3 }, { 0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3 } },   // the last value is held
        { 48000.0, 24000.0, { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0, 2, 4, 6 } },              // no filtering
        { 0.0, 48000.0, { 0.25f, -1 }, { 0.25f, -1 } },                                 // a rate of 0 copies
        { 48000.0, -1.0, { 0.25f, -1 }, { 0.25f, -1 } },
        { 48000.0, 44100.0, { 0.5f }, { 0.5f } },                                       // at least one sample
        { 30000.0, 45000.0, { 0, 3 }, { 0, 2, 3 } },                                    // 1.5 × 2 = 3
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> in (1, (int) c.in.size());
        for (size_t i = 0; i < c.in.size(); ++i)
            in.setSample (0, (int) i, c.in[i]);
        const auto out = resampleBuffer (in, c.from, c.to);
        ASSERT_EQ (out.getNumSamples(), (int) c.out.size()) << c.from << " → " << c.to;
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_NEAR (out.getSample (0, (int) i), c.out[i], 1.0e-6f) << c.from << " → " << c.to << " at " << i;
    }
}

TEST (Resampler, LongBuffersRoundTheirLength)
{
    struct Case { double from, to; int in, out; };
    // Lengths round to nearest: 9601 × 0.5 = 4800.5 gives 4801, 1000 × 96000 / 44100 = 2176.87
    // gives 2177, and one sample stays one.
    for (const auto& c : { Case { 44100.0, 48000.0, 44100, 48000 }, Case { 96000.0, 48000.0, 9601, 4801 },
                           Case { 48000.0, 44100.0, 1, 1 }, Case { 44100.0, 96000.0, 1000, 2177 } })   // 2176.87
    {
        // Two silent channels: only the output length and channel count are checked.
        juce::AudioBuffer<float> in (2, c.in);
        in.clear();
        const auto out = resampleBuffer (in, c.from, c.to);
        EXPECT_EQ (out.getNumSamples(), c.out) << c.from << " → " << c.to;
        EXPECT_EQ (out.getNumChannels(), 2);
    }
}
