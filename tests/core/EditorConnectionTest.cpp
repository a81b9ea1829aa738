// The window's door to the processor, used the way the window uses it.
#include "ProcessorHarness.h"
#include "SampleFolder.h"
#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // What a host hears of parameter changes, in order.
    struct HostEars : juce::AudioProcessorListener
    {
        juce::StringArray heard;
        juce::String said() const   { return heard.joinIntoString (", "); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override   { heard.add ("change " + juce::String (index)); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { heard.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { heard.add ("end " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // Blocks of a 1 kHz sine at half scale through the processor, as a host runs it.
    void processBlocks (NewProjectAudioProcessor& p, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / 48000.0f));
            p.processBlock (buffer, midi);
        }
    }

    int drainAll (EditorConnection& door)
    {
        std::vector<ScopeColumn> records (AnalysisFeed::ringSize);
        int total = 0;
        for (int n; (n = door.drainAnalysis (records.data(), (int) records.size())) > 0;)
            total += n;
        return total;
    }
}

TEST (EditorConnection, ClicksAndDragsReachTheHostAsGestures)
{
    NewProjectAudioProcessor p;
    HostEars ears;
    p.addListener (&ears);
    auto& door = p.getEditorConnection();

    // A click: one change inside a gesture of its own.
    door.setPlainValue (ParameterIds::mix, 0.25f, true);
    EXPECT_EQ (ears.said(), "begin 4, change 4, end 4");
    EXPECT_FLOAT_EQ (door.getPlainValue (ParameterIds::mix), 0.25f);

    // A drag holds one gesture; a click inside it joins it, a second end is ignored.
    ears.heard.clear();
    door.beginGesture (ParameterIds::velocityCurve);
    door.beginGesture (ParameterIds::velocityCurve);
    door.setPlainValue (ParameterIds::velocityCurve, -0.2f);
    door.setPlainValue (ParameterIds::velocityCurve, 0.4f, true);
    door.endGesture (ParameterIds::velocityCurve);
    door.endGesture (ParameterIds::velocityCurve);
    EXPECT_EQ (ears.said(), "begin 8, change 8, change 8, end 8");
    EXPECT_FLOAT_EQ (door.getPlainValue (ParameterIds::velocityCurve), 0.4f);

    // A drag the last window leaves open is ended when it closes, not before.
    ears.heard.clear();
    door.editorOpened();
    door.editorOpened();
    door.beginGesture (ParameterIds::output);
    door.editorClosed();
    EXPECT_EQ (ears.said(), "begin 5");
    door.editorClosed();
    EXPECT_EQ (ears.said(), "begin 5, end 5");

    // Normalised values are limited to 0…1; choices report their count.
    door.setNormalisedValue (ParameterIds::inputHPF, 3.0f, true);
    EXPECT_FLOAT_EQ (door.getPlainValue (ParameterIds::inputHPF), 2000.0f);
    EXPECT_FLOAT_EQ (door.getNormalisedValue (ParameterIds::inputHPF), 1.0f);
    EXPECT_EQ (door.getChoiceCount (ParameterIds::rrReset), 3);
    EXPECT_EQ (door.getChoiceCount (ParameterIds::instanceLinkMode), 2);
    EXPECT_EQ (door.getChoiceCount (ParameterIds::mix), 0);

    // An unknown identifier reads as 0 and changes nothing.
    ears.heard.clear();
    EXPECT_FALSE (door.hasParameter ("loudness"));
    door.beginGesture ("loudness");
    door.setPlainValue ("loudness", 1.0f, true);
    door.endGesture ("loudness");
    EXPECT_EQ (door.getPlainValue ("loudness"), 0.0f);
    EXPECT_EQ (ears.said(), "");

    p.removeListener (&ears);
}

TEST (EditorConnection, SamplesLoadAuditionAndClearThroughTheDoor)
{
    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto& door = p.getEditorConnection();
    EXPECT_EQ (door.getCurrentLayerSet(), nullptr);

    ASSERT_TRUE (door.loadSampleLayers ({ f.writeLevel ("s_v1.wav", 0.2f), f.writeLevel ("s_v2.wav", 0.6f) }));
    const auto loaded = door.getCurrentLayerSet();
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (door.getSampleMappingShape(), std::make_pair (2, 1));
    EXPECT_EQ (door.getSampleVariationCount (1), 1);
    EXPECT_EQ (door.getSelectedSampleFiles(), p.selectedSampleFiles);
    EXPECT_EQ (door.getLastDirectory(), f.folder.getFullPathName());

    // The overview is copied up to the caller's capacity.
    std::vector<float> points (300, 9.0f);
    ASSERT_EQ (door.copyTransientPreview (points.data(), (int) points.size()), 256);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ (points[(size_t) k], p.transientPreview[(size_t) k]) << k;
    EXPECT_EQ (points[256], 9.0f);
    EXPECT_EQ (door.copyTransientPreview (points.data(), 10), 10);

    // A cell audition is served by the audio thread's next block.
    door.requestCellPreview (1, 0);
    processBlocks (p, 1);
    EXPECT_EQ (engineOf (p).voices.activeCount(), 1);

    // Loading again gives a new set; clearing leaves none.
    ASSERT_TRUE (door.loadSampleLayers ({ f.folder.getChildFile ("s_v1.wav") }));
    EXPECT_NE (door.getCurrentLayerSet(), loaded);
    door.clearSampleLayers();
    EXPECT_EQ (door.getCurrentLayerSet(), nullptr);
    EXPECT_EQ (door.getSampleMappingShape(), std::make_pair (0, 0));
    EXPECT_EQ (door.copyTransientPreview (points.data(), (int) points.size()), 0);
    EXPECT_TRUE (door.getSelectedSampleFiles().isEmpty());

    door.setLastDirectory ("/somewhere/else");
    EXPECT_EQ (p.lastDirectory, "/somewhere/else");
}

TEST (EditorConnection, TheAnalysisFeedRunsWhileAWindowIsOpen)
{
    NewProjectAudioProcessor p { &NewProjectAudioProcessorEditor::create };
    p.prepareToPlay (48000.0, 512);
    auto& door = p.getEditorConnection();

    processBlocks (p, 4);
    EXPECT_EQ (drainAll (door), 0) << "no window, no records";
    EXPECT_EQ (door.getBlockPeaks().input, 0.0f);

    // Two windows, closed in the order they were opened: records flow while
    // either is open; 4 × 512 samples make 7 columns of 288.
    std::unique_ptr<juce::AudioProcessorEditor> first (p.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (p.createEditor());
    processBlocks (p, 4);
    EXPECT_EQ (drainAll (door), 4 * 512 / AnalysisFeed::samplesPerColumn);
    EXPECT_NEAR (door.getBlockPeaks().input, 0.5f, 1.0e-3f);

    first.reset();
    processBlocks (p, 4);
    EXPECT_GT (drainAll (door), 0) << "one window is still open";

    second.reset();
    processBlocks (p, 4);
    EXPECT_EQ (drainAll (door), 0) << "both windows closed";
}

TEST (EditorConnection, LinkCandidatesCarryIdentifierNameAndSlot)
{
    NewProjectAudioProcessor a, b;
    b.setInstanceLinkName ("Kick In");
    auto& door = a.getEditorConnection();

    EXPECT_EQ (door.getInstanceLinkId(), a.getInstanceLinkId());
    EXPECT_EQ (door.getInstanceLinkSlot(), a.getInstanceLinkSlot());

    int seen = 0;
    for (const auto& candidate : door.listLinkCandidates())
    {
        EXPECT_NE (candidate.id, a.getInstanceLinkId()) << "never itself";
        if (candidate.id != b.getInstanceLinkId())
            continue;
        ++seen;
        EXPECT_EQ (candidate.name, "Kick In");
        EXPECT_EQ (candidate.slot, b.getInstanceLinkSlot());
    }
    EXPECT_EQ (seen, 1);

    door.setSelectedInstanceLinkIds ({ b.getInstanceLinkId() });
    EXPECT_EQ (a.getSelectedInstanceLinkIds(), std::vector<uint64_t> { b.getInstanceLinkId() });
}
