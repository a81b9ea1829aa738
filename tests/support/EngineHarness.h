#pragma once

#include "DrumTrack.h"
#include "engine/TriggerEngine.h"

#include <memory>
#include <vector>

namespace vembrik::testing
{

// A layer set of `columns` × `rows` layers, each a single-sample impulse of
// height `impulse (column, row)` (or a longer buffer of `length` samples).
std::shared_ptr<LayerSet> makeImpulseSet (int columns, int rows, int length = 1,
                                          float (*impulse) (int column, int row) = nullptr);

// Drives a TriggerEngine the way a host does, block by block.
struct EngineHarness
{
    OwnedEngineParameters parameters;
    InstanceLinkIdentity linkIdentity;
    EngineInbox inbox;
    TriggerEngine engine { parameters.pointers(), inbox, linkIdentity };
    double rate;
    int blockSize = 256;
    int mainChannels;

    explicit EngineHarness (double sampleRate = 48000.0, int mainInputChannels = 1);

    void publish (std::shared_ptr<const LayerSet> set);

    // Runs the main input (and an optional sidechain) through the engine and
    // returns the two output channels. `transport` is given per block: the
    // first sample's position and playing state (or none).
    using TransportFor = HostTransport (*) (int64_t firstSample);
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input,
                                  const juce::AudioBuffer<float>* sidechain = nullptr,
                                  TransportFor transport = nullptr);

    std::vector<PlayedHit> drainPlayedHits();
    std::vector<PlayedHit> played;   // every hit played by run()
};

HostTransport playingFromZero (int64_t firstSample);

} // namespace vembrik::testing
