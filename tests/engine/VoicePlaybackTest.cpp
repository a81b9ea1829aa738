/*
 * Each engine test drives an EngineHarness block by block: it publishes a layer set, runs a first
 * block, asks the inbox for a cell preview or queues a preview buffer, then runs again and checks
 * the output and engine state. rampSet fills its only layer with values that are never zero and
 * differ per sample, so counting non-zero output samples measures how long a voice sounded, and a
 * sample's value shows which layer sample came out. A preview buffer is queued by storing it in
 * previewBuffer and then setting previewPending.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // One column, one layer of `length` samples; channel 0 ramps, channel 1 (when stereo) is negative.
    std::shared_ptr<LayerSet> rampSet (int length, int channels)
    {
        // One column with one layer, resized below to the requested channel count before any
        // sample is written.
        auto set = makeImpulseSet (1, 1, length);
        auto& buffer = set->bins[0].layers[0].buffer;
        buffer.setSize (channels, length);
        for (int i = 0; i < length; ++i)
        {
            // Rises from 0.25 without reaching 0.75, so no sample is zero. For length 1000, sample
            // 0 is 0.25 and sample 999 is 0.25 + 0.5·0.999 = 0.7495.
            buffer.setSample (0, i, 0.25f + 0.5f * (float) i / (float) length);
            if (channels > 1)
                buffer.setSample (1, i, -0.5f);
        }
        return set;
    }

    juce::AudioBuffer<float> constant (int samples, float value)
    {
        juce::AudioBuffer<float> b (1, samples);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), value, samples);
        return b;
    }

    // Counts samples that are not exactly zero; with a ramp layer over silent input, that count is
    // the number of samples the voice played.
    int nonZero (const juce::AudioBuffer<float>& b, int channel)
    {
        int n = 0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            n += b.getSample (channel, i) != 0.0f;
        return n;
    }

    std::shared_ptr<juce::AudioBuffer<float>> previewOf (int length, int channels, float left, float right)
    {
        auto b = std::make_shared<juce::AudioBuffer<float>> (channels, length);
        juce::FloatVectorOperations::fill (b->getWritePointer (0), left, length);
        if (channels > 1)
            juce::FloatVectorOperations::fill (b->getWritePointer (1), right, length);
        return b;
    }
}

TEST (VoicePlayback, ALayerPlaysExactlyItsLengthOnBothSides)
{
    EngineHarness h (48000.0);
    h.publish (rampSet (1000, 1));
    h.run (constant (64, 0.0f));
    h.inbox.requestCellPreview (0, 0);
    const auto out = h.run (constant (2048, 0.0f));

    // The 1000-sample layer played once and stopped: 1000 of the 2048 samples are non-zero and the
    // rest are silent.
    EXPECT_EQ (nonZero (out, 0), 1000);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << "a mono layer plays the same on both sides";
    // The first output sample is the layer's first sample unchanged, so the voice starts at the
    // block's first sample with no scaling.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.25f);
    EXPECT_FLOAT_EQ (out.getSample (0, 999), 0.25f + 0.5f * 999.0f / 1000.0f);
    EXPECT_EQ (h.engine.voices.activeCount(), 0);
}

TEST (VoicePlayback, PhaseInvertTurnsVoicesNotDryOrPreview)
{
    EngineHarness h (48000.0);
    h.parameters[ParameterIndex::phaseInvert] = 1.0f;
    h.parameters[ParameterIndex::mix] = 0.5f;
    // Filling the history with a steady 0.4 for longer than the latency makes the delayed dry path
    // a constant 0.4 from here on.
    const auto latency = h.engine.getHistoryLength();
    h.run (constant (latency + 64, 0.4f));   // the dry signal is now a steady 0.4
    h.publish (rampSet (500, 2));            // (after its onset, which had nothing to play)

    h.inbox.requestCellPreview (0, 0);
    auto out = h.run (constant (256, 0.4f));
    // 0.5 · dry + 0.5 · (−voice): left 0.2 − 0.125, right 0.2 + 0.25
    EXPECT_NEAR (out.getSample (0, 0), 0.2f - 0.5f * 0.25f, 1.0e-6f);
    // Right: the voice's −0.5 is inverted to +0.5, so 0.5·0.4 + 0.5·0.5 = 0.45.
    EXPECT_NEAR (out.getSample (1, 0), 0.2f + 0.5f * 0.5f, 1.0e-6f);

    // 256 + 600 samples is more than the 500-sample layer, so only dry input remains before the
    // preview.
    h.run (constant (600, 0.4f));            // the voice has ended
    h.inbox.previewBuffer.store (previewOf (100, 2, 0.3f, 0.1f));
    h.inbox.previewPending = true;
    out = h.run (constant (256, 0.4f));
    // The preview is not inverted: 0.2 + 0.5·0.3 = 0.35 on the left and 0.2 + 0.05 on the right.
    EXPECT_NEAR (out.getSample (0, 0), 0.2f + 0.5f * 0.3f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 0), 0.2f + 0.5f * 0.1f, 1.0e-6f);
    // The preview is 100 samples long, so sample 100 is dry alone.
    EXPECT_NEAR (out.getSample (0, 100), 0.2f, 1.0e-6f) << "the preview plays once";
}

TEST (VoicePlayback, MixZeroSilencesVoicesAndPreview)
{
    EngineHarness h (48000.0);
    h.publish (rampSet (500, 1));
    h.parameters[ParameterIndex::mix] = 0.0f;
    h.run (constant (64, 0.0f));
    h.inbox.requestCellPreview (0, 0);
    h.inbox.previewBuffer.store (previewOf (300, 1, 0.7f, 0.0f));
    h.inbox.previewPending = true;
    const auto out = h.run (constant (1024, 0.0f));
    EXPECT_EQ (nonZero (out, 0) + nonZero (out, 1), 0);
    // The preview is 300 samples and the block is 1024, so it may have ended; either flag shows
    // that it ran with its output scaled to nothing.
    EXPECT_TRUE (h.engine.preview.previewPlaying || h.engine.preview.previewPosition > 0) << "the preview did run, unheard";
}

TEST (VoicePlayback, ANewPreviewRestartsFromItsFirstSample)
{
    EngineHarness h (48000.0);
    h.inbox.previewBuffer.store (previewOf (1000, 1, 0.5f, 0.0f));
    h.inbox.previewPending = true;
    h.run (constant (256, 0.0f));
    // The position counts samples played: one block of 256 from the 1000-sample preview.
    EXPECT_EQ (h.engine.preview.previewPosition, 256);

    // a mono preview plays on both sides; the new one replaces the old from its start
    h.inbox.previewBuffer.store (previewOf (100, 1, -0.25f, 0.0f));
    h.inbox.previewPending = true;
    // The second preview replaces the first, which sits at 256, and starts from its own sample 0.
    const auto out = h.run (constant (256, 0.0f));
    EXPECT_FLOAT_EQ (out.getSample (0, 0), -0.25f);
    EXPECT_FLOAT_EQ (out.getSample (1, 99), -0.25f);
    // After the new preview's 100 samples the output is silent; the old preview does not resume.
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.0f);
    EXPECT_FALSE (h.engine.preview.previewPlaying);
}

TEST (VoicePlayback, AReplacedSetStopsVoicesAndIsNeverReadPastItsEnd)
{
    EngineHarness h (48000.0);
    h.publish (rampSet (5000, 1));
    h.run (constant (64, 0.0f));
    h.inbox.requestCellPreview (0, 0);
    h.run (constant (256, 0.0f));
    // After 256 samples the 5000-sample layer is still sounding.
    ASSERT_EQ (h.engine.voices.activeCount(), 1);

    // A set replaced without the stop request: the voice finds a shorter layer.
    h.inbox.currentLayerSet.store (rampSet (10, 1));
    const auto out = h.run (constant (256, 0.0f));
    EXPECT_EQ (nonZero (out, 0), 0);
    EXPECT_EQ (h.engine.voices.activeCount(), 0);

    // With the request the voices stop at the next block.
    h.publish (rampSet (5000, 1));
    h.inbox.requestCellPreview (0, 0);
    h.run (constant (64, 0.0f));
    // Publishing while a voice plays; the existing comment above says publishing carries the stop
    // request, and the next block must end with no voices.
    h.publish (rampSet (5000, 1));
    h.run (constant (64, 0.0f));
    EXPECT_EQ (h.engine.voices.activeCount(), 0);
}
