/*
 * Converts a whole buffer to another rate by reading each output sample at a fractional source
 * position and blending its two neighbours linearly.
 */
#include "samples/Resampler.h"

#include <cmath>

namespace vembrik
{

juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& source, double a, double b)
{
    // Written as negations so that a NaN rate also returns the copy.
    if (! (a > 0.0) || ! (b > 0.0))
        return juce::AudioBuffer<float> (source);

    const auto channels = source.getNumChannels();
    const auto n = source.getNumSamples();
    const auto r = b / a;
    // For example, 48000 to 44100 Hz with 480 samples gives r = 0.91875 and 441 outputs.
    const auto m = std::max (1, (int) std::round (r * (double) n));   // halves away from zero

    juce::AudioBuffer<float> result (channels, m);
    // An empty source still yields one silent sample per channel.
    if (n < 1)
    {
        result.clear();
        return result;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* in = source.getReadPointer (ch);
        auto* out = result.getWritePointer (ch);
        for (int j = 0; j < m; ++j)
        {
            const auto p = (double) j / r;
            const auto i0 = (int) std::min ((double) (n - 1), std::floor (p));
            const auto i1 = std::min (i0 + 1, n - 1);
            const auto f = (float) (p - (double) i0);
            out[j] = in[i0] + f * (in[i1] - in[i0]);
        }
    }
    return result;
}

} // namespace vembrik
