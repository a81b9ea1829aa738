#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vembrik
{

// A host transport that is playing, at a position the caller moves: the one
// timeline that offline renders, benchmarks and linked-instance tests share.
struct PlayingTransport : juce::AudioPlayHead
{
    int64_t position = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setIsPlaying (true);
        return info;
    }
};

} // namespace vembrik
