// Cost of the open window: a full paint at 100 % and 200 % with a busy scope
// and a loaded matrix, and a refresh tick that drains a busy analysis feed.
#include "DrumTrack.h"
#include "core/EditorConnection.h"
#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
    using namespace vembrik;

    // A processor with a dense track played into it and its window open.
    struct WindowRig
    {
        static constexpr double rate = 48000.0;
        static constexpr int blockSize = 512;

        NewProjectAudioProcessor processor { &NewProjectAudioProcessorEditor::create };
        std::unique_ptr<NewProjectAudioProcessorEditor> editor;
        juce::AudioBuffer<float> track, block { 2, blockSize };
        juce::MidiBuffer midi;
        int position = 0;

        explicit WindowRig (int preset)
        {
            NewProjectAudioProcessor::getSharedUiScalePresetIndex().store (preset);
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            editor.reset (dynamic_cast<NewProjectAudioProcessorEditor*> (processor.createEditor()));

            drums::TrackSpec spec;
            spec.sampleRate = rate;
            spec.length = (int64_t) (8.0 * rate);
            spec.noiseLevel = 0.002f;
            spec.hits = drums::evenlySpacedHits (rate, 0.01, 0.125, 64, { 0.9f, 0.5f, 0.7f, 0.3f }, drums::Drum::snare);
            track = drums::renderTrack (spec);

            // Fill the scope: about seven seconds of hits, ticking as a session would.
            for (int i = 0; i < 650; ++i)
            {
                processBlock();
                if (i % 2 == 0)
                    editor->runRefreshTick();
            }
        }

        ~WindowRig()
        {
            editor.reset();
            NewProjectAudioProcessor::getSharedUiScalePresetIndex().store (0);
        }

        void processBlock()
        {
            block.clear();
            const auto n = std::min (blockSize, track.getNumSamples() - position);
            block.copyFrom (0, 0, track, 0, position, n);
            position = (position + blockSize) % (track.getNumSamples() - blockSize);
            processor.processBlock (block, midi);
        }
    };

    void BM_WindowFullPaint (benchmark::State& state)
    {
        WindowRig rig ((int) state.range (0));
        juce::Image image (juce::Image::ARGB, rig.editor->getWidth(), rig.editor->getHeight(), true);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            rig.editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
        state.SetLabel ((juce::String (rig.editor->getWidth()) + " x " + juce::String (rig.editor->getHeight()) + ", children included").toStdString());
    }

    // What playback repaints every tick: the scope and the meters, after the
    // tick took in 16 ms of audio (three blocks of 512 every two ticks).
    void BM_WindowScopeAndMetersPaint (benchmark::State& state)
    {
        WindowRig rig ((int) state.range (0));
        juce::Image image (juce::Image::ARGB, rig.editor->getWidth(), rig.editor->getHeight(), true);
        const auto& layout = rig.editor->getLayout();
        int ticks = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            rig.processBlock();
            if (++ticks % 2 == 0)
                rig.processBlock();
            rig.editor->runRefreshTick();
            state.ResumeTiming();

            juce::Graphics g (image);
            g.reduceClipRegion (layout.scopeArea.getUnion (layout.meterArea));
            rig.editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (10, 200));
        }
    }

    void BM_WindowTickWithBusyFeed (benchmark::State& state)
    {
        WindowRig rig ((int) state.range (0));
        // Each tick finds 16 ms of audio waiting (about three records), as in a session.
        for (auto _ : state)
        {
            state.PauseTiming();
            rig.processBlock();
            rig.processBlock();
            state.ResumeTiming();
            rig.editor->runRefreshTick();
        }
    }

    void BM_WindowTickAfterStall (benchmark::State& state)
    {
        WindowRig rig (0);
        // A stalled window: 512 records wait (about three seconds of audio).
        for (auto _ : state)
        {
            state.PauseTiming();
            for (int i = 0; i < 512 * 288 / WindowRig::blockSize + 1; ++i)
                rig.processBlock();
            state.ResumeTiming();
            rig.editor->runRefreshTick();
        }
    }
}

BENCHMARK (BM_WindowFullPaint)->Arg (0)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowScopeAndMetersPaint)->Arg (0)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowTickWithBusyFeed)->Arg (0)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WindowTickAfterStall)->Unit (benchmark::kMicrosecond)->Iterations (50);
