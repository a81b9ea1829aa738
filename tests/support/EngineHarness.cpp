/*
 * Drives a TriggerEngine block by block as a host does. publish places a layer set in the inbox
 * and raises round-robin-reset and stop-voices requests. run copies the main input, then the
 * sidechain, into one buffer per block, processes it, and gathers the first two channels plus
 * every played hit. makeImpulseSet builds sets whose layers are single impulses.
 */
#include "EngineHarness.h"

namespace vembrik::testing
{

std::shared_ptr<LayerSet> makeImpulseSet (int columns, int rows, int length, float (*impulse) (int, int))
{
    auto set = std::make_shared<LayerSet>();
    for (int c = 0; c < columns; ++c)
    {
        LayerSet::VelocityBin bin;
        for (int r = 0; r < rows; ++r)
        {
            SampleLayer layer;
            layer.buffer.setSize (1, length);
            layer.buffer.clear();
            // Only the first sample is set, to the impulse height or 1 when no function is given;
            // the rest of length stays zero.
            layer.buffer.setSample (0, 0, impulse != nullptr ? impulse (c, r) : 1.0f);
            layer.sourceSampleRate = 48000.0;
            layer.filePath = "/virtual/c" + juce::String (c) + "_r" + juce::String (r) + ".wav";
            bin.layers.push_back (std::move (layer));
            bin.layerLevels.push_back (1.0f);
        }
        set->bins.push_back (std::move (bin));
        set->columnLevels.push_back (1.0f);
        set->columnPeaks.push_back (1.0f);
    }
    // maxVariations is at least 1, even for 0 rows.
    set->maxVariations = std::max (1, rows);
    return set;
}

EngineHarness::EngineHarness (double sampleRate, int mainInputChannels)
    : rate (sampleRate), mainChannels (mainInputChannels)
{
    engine.prepare (rate, mainChannels);
}

void EngineHarness::publish (std::shared_ptr<const LayerSet> set)
{
    inbox.currentLayerSet.store (std::move (set));
    // Both requests are raised with each publication, as clearSampleLayers does in the processor.
    inbox.roundRobinResetRequest.store (true);
    inbox.stopVoicesRequest.store (true);
}

juce::AudioBuffer<float> EngineHarness::run (const juce::AudioBuffer<float>& input,
                                             const juce::AudioBuffer<float>* sidechain, TransportFor transport)
{
    const auto total = input.getNumSamples();
    const auto inputChannels = input.getNumChannels();
    const auto keyChannels = sidechain != nullptr ? sidechain->getNumChannels() : 0;
    // Main channels come first, sidechain channels after; at least two channels so output channels
    // 0 and 1 exist, for example a mono input with no sidechain still gets 2.
    const auto bufferChannels = std::max (inputChannels + keyChannels, 2);

    juce::AudioBuffer<float> output (2, total);
    juce::AudioBuffer<float> block (bufferChannels, blockSize);

    BlockLayout layout;
    layout.mainInputChannels = inputChannels;
    layout.keyChannels = keyChannels;
    layout.outputChannels = 2;

    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be short: 600 samples with a block size of 256 run as 256, 256 and
        // 88.
        const auto n = std::min (blockSize, total - start);
        // The resize keeps the allocation, and the clear zeroes channels that no input fills.
        block.setSize (bufferChannels, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < inputChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        for (int ch = 0; ch < keyChannels; ++ch)
            block.copyFrom (inputChannels + ch, 0, *sidechain, ch, start, n);

        // The transport function gets each block's first sample position; without one a default
        // HostTransport is passed.
        engine.process (block, layout, transport != nullptr ? transport (start) : HostTransport {});

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
        // Hits are drained after each block and appended to played, which keeps growing across
        // calls to run.
        for (auto& hit : drainPlayedHits())
            played.push_back (hit);
    }
    return output;
}

std::vector<PlayedHit> EngineHarness::drainPlayedHits()
{
    std::vector<PlayedHit> result;
    engine.playedHits.drain ([&] (const PlayedHit& h) { result.push_back (h); });
    return result;
}

HostTransport playingFromZero (int64_t firstSample)
{
    // Both flags true and the position set to the block's first sample.
    return { true, true, firstSample };
}

} // namespace vembrik::testing
