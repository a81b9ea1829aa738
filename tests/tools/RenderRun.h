#pragma once

#include "DrumTrack.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vembrik::testing
{

// One run of the built vembrik-render: its exit code and everything it printed.
struct RenderRun
{
    int exitCode = -1;
    juce::String output;
};

RenderRun runRender (const juce::StringArray& arguments);

juce::AudioBuffer<float> readWav (const juce::File& file, double& rate);

// The onset samples of a hits CSV, in its order.
std::vector<int64_t> onsetsIn (const juce::File& csv);

// How many of `hits` have an onset within `tolerance` samples.
int countNear (const std::vector<int64_t>& onsets, const std::vector<drums::Hit>& hits, int64_t tolerance);

} // namespace vembrik::testing
