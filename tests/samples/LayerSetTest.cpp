/*
 * Tests how the processor publishes a layer set, answers shape and variation-count queries from
 * it, and clears it while the audio side may still hold it. The local builder fills every layer
 * with its column index, so a reader can spot samples that landed in the wrong column. Through
 * inboxOf the tests act as the audio thread would: borrowForAudio, then releaseFromAudio, and only
 * then collectRetired frees a replaced set.
 */
#include "ProcessorHarness.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using vembrik::testing::inboxOf;

namespace
{
    using LayerSet = NewProjectAudioProcessor::LayerSet;

    // A set whose columns hold the given numbers of layers; every layer is a
    // short buffer filled with its column index, so a reader can check it.
    std::shared_ptr<LayerSet> makeSet (std::initializer_list<int> rowsPerColumn, int samples = 64)
    {
        auto set = std::make_shared<LayerSet>();
        int column = 0;
        for (auto rows : rowsPerColumn)
        {
            LayerSet::VelocityBin bin;
            for (int r = 0; r < rows; ++r)
            {
                vembrik::SampleLayer layer;
                layer.buffer.setSize (1, samples);
                for (int i = 0; i < samples; ++i)
                    layer.buffer.setSample (0, i, (float) column);
                layer.filePath = "/tmp/c" + juce::String (column) + "r" + juce::String (r) + ".wav";
                bin.layers.push_back (std::move (layer));
                bin.layerLevels.push_back (1.0f);
            }
            set->bins.push_back (std::move (bin));
            set->columnLevels.push_back (1.0f);
            set->columnPeaks.push_back (1.0f);
            // maxVariations keeps the largest row count seen, so { 1, 5, 2 } gives 5 whatever the
            // column order.
            set->maxVariations = std::max (set->maxVariations, rows);
            ++column;
        }
        return set;
    }
}

TEST (LayerSet, QueriesWithoutASet)
{
    NewProjectAudioProcessor p;
    // With nothing published, the shape is (0, 0) and every column reports 0, including the
    // out-of-range -1 and 128.
    EXPECT_EQ (p.getSampleMappingShape(), std::make_pair (0, 0));
    for (int column : { -1, 0, 1, 127, 128 })
        EXPECT_EQ (p.getSampleVariationCount (column), 0) << column;
}

TEST (LayerSet, QueriesOnOneFiveTwoSet)
{
    NewProjectAudioProcessor p;
    auto set = makeSet ({ 1, 5, 2 });
    EXPECT_EQ (set->maxVariations, 5);
    p.publishLayerSet (set);

    EXPECT_EQ (p.getSampleMappingShape(), std::make_pair (3, 5));
    // Indexed by column + 1, so column -1 reads expected[0] and column 3, one past the last of
    // three, reads expected[4]; both are 0.
    const int expected[] = { 0, 1, 5, 2, 0 };
    for (int column = -1; column <= 3; ++column)
        EXPECT_EQ (p.getSampleVariationCount (column), expected[column + 1]) << column;
}

TEST (LayerSet, ShapeCountsOnlyFilledColumns)
{
    NewProjectAudioProcessor p;
    p.publishLayerSet (makeSet ({ 0, 3, 0, 2 }));
    // Only columns 1 and 3 hold layers, so the shape counts 2 columns with 3 as the largest row
    // count; empty columns still keep their positions, so column 0 reports 0 and column 1 reports
    // 3.
    EXPECT_EQ (p.getSampleMappingShape(), std::make_pair (2, 3));
    EXPECT_EQ (p.getSampleVariationCount (0), 0);
    EXPECT_EQ (p.getSampleVariationCount (1), 3);
}

TEST (LayerSet, ClearKeepsABorrowedSetAliveUntilReleased)
{
    NewProjectAudioProcessor p;
    auto set = makeSet ({ 2, 2 });
    std::weak_ptr<const LayerSet> watch = set;
    p.publishLayerSet (std::move (set));
    p.selectedSampleFiles = { "/tmp/a.wav", "/tmp/b.wav" };
    inboxOf (p).stopVoicesRequest = false;

    // A block in progress holds the set it borrowed.
    const auto* borrowed = inboxOf (p).currentLayerSet.borrowForAudio();
    ASSERT_NE (borrowed, nullptr);

    // The clear runs while the borrow is still open, so the old set must move to the retired list
    // and not be freed.
    p.clearSampleLayers();

    EXPECT_TRUE (p.selectedSampleFiles.isEmpty());
    EXPECT_EQ (p.getSampleMappingShape(), std::make_pair (0, 0));
    EXPECT_TRUE (inboxOf (p).stopVoicesRequest.load());
    EXPECT_TRUE (inboxOf (p).roundRobinResetRequest.load());
    EXPECT_EQ (p.transientPreviewSize.load(), 0);
    EXPECT_FALSE (watch.expired()) << "the block's set was freed under it";
    EXPECT_EQ (borrowed->bins.size(), 2u);

    // The next block sees no set; once the old one is no longer borrowed it goes.
    EXPECT_EQ (inboxOf (p).currentLayerSet.borrowForAudio(), nullptr);
    // The set goes only once both steps have run: the audio side releases it, then collectRetired
    // drops it; the weak pointer expiring shows the retired list held the last owner.
    inboxOf (p).currentLayerSet.releaseFromAudio();
    inboxOf (p).currentLayerSet.collectRetired();
    EXPECT_TRUE (watch.expired());
}

// The writer publishes sets of growing size while a reader borrows them as the
// audio thread does; every borrowed set must be complete and consistent.
TEST (LayerSet, PublicationNeverExposesAHalfBuiltSet)
{
    NewProjectAudioProcessor p;
    std::atomic<bool> done { false };
    std::atomic<int> inconsistent { 0 };
    std::atomic<int> seen { 0 };

    // Each pass borrows, checks and then releases, even when the borrow returned null, as an audio
    // block would.
    std::thread reader ([&]
    {
        while (! done.load())
        {
            if (const auto* set = inboxOf (p).currentLayerSet.borrowForAudio())
            {
                const auto columns = set->bins.size();
                // A set counts as consistent when its three per-column vectors have equal size and
                // every sample equals its column index.
                bool ok = columns == set->columnLevels.size() && columns == set->columnPeaks.size();
                for (size_t c = 0; ok && c < columns; ++c)
                    for (const auto& layer : set->bins[c].layers)
                        for (int i = 0; ok && i < layer.buffer.getNumSamples(); ++i)
                            ok = layer.buffer.getSample (0, i) == (float) c;
                if (! ok)
                    ++inconsistent;
                ++seen;
            }
            inboxOf (p).currentLayerSet.releaseFromAudio();
        }
    });

    for (int round = 0; round < 400; ++round)
    {
        // Sizes cycle from 1 to 7 columns, so each new set differs in size from the one before.
        const int columns = 1 + round % 7;
        auto set = std::make_shared<LayerSet>();
        for (int c = 0; c < columns; ++c)
        {
            // makeSet ({ 2 }) gives one bin of two layers filled with 0; the fill below rewrites
            // them with c.
            auto bin = makeSet ({ 2 })->bins.front();
            for (auto& layer : bin.layers)
                juce::FloatVectorOperations::fill (layer.buffer.getWritePointer (0), (float) c, layer.buffer.getNumSamples());
            set->bins.push_back (std::move (bin));
            set->columnLevels.push_back (1.0f);
            set->columnPeaks.push_back (1.0f);
        }
        p.publishLayerSet (std::move (set));
        // Rounds 0, 50, …, 350 clear the set, eight times in all, so the reader also meets empty
        // stretches.
        if (round % 50 == 0)
            p.clearSampleLayers();
    }

    // Round 399 is not cleared, so its set stays published and the reader keeps counting until it
    // reaches 100.
    while (seen.load() < 100)
        std::this_thread::yield();
    done = true;
    reader.join();

    EXPECT_EQ (inconsistent.load(), 0);
    // After the join nothing is borrowed, so one collection must leave the retired list empty.
    inboxOf (p).currentLayerSet.collectRetired();
    EXPECT_EQ (inboxOf (p).currentLayerSet.retiredCount(), 0u);
}
