// The audio thread against the message thread, as hosts run them: loading,
// clearing and previewing while blocks are processed, and linked instances
// processing on their own threads while others come and go.
#include "DrumTrack.h"
#include "EngineHarness.h"
#include "SampleFolder.h"
#include "ProcessorHarness.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    juce::AudioBuffer<float> hitTrack (int64_t length)
    {
        drums::TrackSpec spec;
        spec.length = length;
        spec.hits = drums::evenlySpacedHits (48000.0, 0.01, 0.05, (int) (length / 2400), { 0.9f, 0.4f }, drums::Drum::snare);
        return drums::renderTrack (spec);
    }

    // Processes blocks on its own thread until told to stop, checking that
    // every output sample is finite.
    struct AudioThread
    {
        // Both are references, so the processor and the track must outlive this object; the track
        // is only read, and several threads may share one.
        NewProjectAudioProcessor& processor;
        const juce::AudioBuffer<float>& track;
        std::atomic<bool> stop { false };
        // Atomic because the test thread reads them while this thread counts.
        std::atomic<int> blocks { 0 }, badSamples { 0 };
        std::thread thread;

        AudioThread (NewProjectAudioProcessor& p, const juce::AudioBuffer<float>& t) : processor (p), track (t)
        {
            // Started in the body rather than the initialiser list, so `stop`, `blocks` and
            // `badSamples` exist before the lambda first reads them.
            thread = std::thread ([this]
            {
                juce::AudioBuffer<float> block (2, 128);
                juce::MidiBuffer midi;
                int position = 0;
                while (! stop.load())
                {
                    // Wraps before a partial window: a 48000-sample track gives windows at
                    // 0…47872, and 48000 + 128 > 48000 sends position back to 0, so every block is
                    // a whole 128 samples.
                    if (position + 128 > track.getNumSamples())
                        position = 0;
                    block.clear();
                    // Only channel 0 carries the track; channel 1 stays as cleared.
                    block.copyFrom (0, 0, track, 0, position, 128);
                    processor.processBlock (block, midi);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 128; ++i)
                            if (! std::isfinite (block.getSample (ch, i)))
                                ++badSamples;
                    position += 128;
                    ++blocks;
                }
            });
        }

        void waitForBlocks (int n) const
        {
            // Counts from the moment of the call, so each wait needs n fresh blocks, not n in
            // total.
            const auto target = blocks.load() + n;
            while (blocks.load() < target)
                std::this_thread::yield();
        }

        // Stops and joins before the members go, so the loop never touches a destroyed processor
        // or track.
        ~AudioThread()
        {
            stop = true;
            thread.join();
        }
    };
}

TEST (Concurrency, LoadingClearingAndPreviewingWhileProcessing)
{
    SampleFolder f;
    juce::Array<juce::File> kit;
    // Four level layers of two round-robins each, eight files at levels 0.2 to 0.8.
    for (int v = 1; v <= 4; ++v)
        for (int rr = 1; rr <= 2; ++rr)
            kit.add (f.writeLevel ("kit_v" + juce::String (v) + "_rr" + juce::String (rr) + ".wav", 0.2f * (float) v, 2400));
    // Written at 44100 Hz while the processor runs at 48000 Hz.
    const auto preview = f.writeLevel ("preview.wav", 0.3f, 4800, 44100.0);

    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 128);
    const auto track = hitTrack (48000);
    {
        // Scoped so the audio thread is joined before the retired layer sets are collected below.
        AudioThread audio (p, track);
        for (int round = 0; round < 30; ++round)
        {
            // Even rounds load all eight files, odd rounds one: round 3 loads kit[3].
            ASSERT_TRUE (p.loadSampleLayers (round % 2 == 0 ? kit : juce::Array<juce::File> { kit[round % kit.size()] }));
            audio.waitForBlocks (3);
            p.previewSampleFile (preview);
            inboxOf (p).requestCellPreview (round % 4, round % 2);
            // A set was loaded earlier in this same round, since clears come only at its end.
            EXPECT_GE (p.getSampleMappingShape().first, 1);
            audio.waitForBlocks (2);
            // Rounds 4, 9, … 29 clear, six clears in all.
            if (round % 5 == 4)
            {
                p.clearSampleLayers();
                audio.waitForBlocks (2);
            }
        }
        EXPECT_EQ (audio.badSamples.load(), 0);
    }
    inboxOf (p).currentLayerSet.collectRetired();
    EXPECT_EQ (inboxOf (p).currentLayerSet.retiredCount(), 0u);
}

TEST (Concurrency, LinkedInstancesOnTheirOwnThreadsWhileOthersComeAndGo)
{
    // 24000 / 2400 gives ten hits.
    const auto track = hitTrack (24000);
    std::vector<std::unique_ptr<NewProjectAudioProcessor>> steady;
    for (int i = 0; i < 3; ++i)
    {
        steady.push_back (std::make_unique<NewProjectAudioProcessor>());
        steady.back()->prepareToPlay (48000.0, 128);
        steady.back()->publishLayerSet (makeImpulseSet (2, 2, 200));
    }
    std::vector<uint64_t> ids;
    for (auto& p : steady)
        ids.push_back (p->getInstanceLinkId());
    for (auto& p : steady)
    {
        p->setSelectedInstanceLinkIds (ids);
        auto* mode = p->parameters.getParameter ("instanceLinkMode");
        mode->setValueNotifyingHost (mode->convertTo0to1 (0.0f));
    }

    {
        // Declared after `steady`, so these threads are joined before any steady processor is
        // destroyed.
        std::vector<std::unique_ptr<AudioThread>> threads;
        for (auto& p : steady)
            threads.push_back (std::make_unique<AudioThread> (*p, track));

        // Instances appear, take a slot, get linked, process a little and go.
        for (int round = 0; round < 20; ++round)
        {
            auto visitor = std::make_unique<NewProjectAudioProcessor>();
            visitor->prepareToPlay (48000.0, 128);
            visitor->setSelectedInstanceLinkIds (ids);
            // Round % 3 picks the instance that adds this visitor; it keeps the visitor's id after
            // the visitor is gone, until its turn comes again three rounds later.
            steady[(size_t) round % steady.size()]->setSelectedInstanceLinkIds ({ ids[0], ids[1], ids[2], visitor->getInstanceLinkId() });
            juce::AudioBuffer<float> block (2, 128);
            juce::MidiBuffer midi;
            // Ten blocks of 128 on the test thread, then the visitor is destroyed while the steady
            // instances still process.
            for (int b = 0; b < 10; ++b)
            {
                block.clear();
                block.copyFrom (0, 0, track, 0, b * 128, 128);
                visitor->processBlock (block, midi);
            }
            // Paces each round against real audio blocks on the first steady instance.
            threads[0]->waitForBlocks (2);
        }

        for (auto& t : threads)
            EXPECT_EQ (t->badSamples.load(), 0);
    }
}
