#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vembrik
{

// Linear-interpolation rate conversion of a whole buffer (no low-pass before
// downsampling; past the last source sample the output holds its value).
// A rate that is not above 0 gives an exact copy.
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate);

} // namespace vembrik
