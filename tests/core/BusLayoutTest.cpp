/*
 * Checks the processor's declared buses, its answers to bus layouts and host queries, and how it
 * opens a window. The main input may be mono, stereo or 5.1 and the sidechain mono, stereo or off,
 * while the output must be stereo. A processor built without an editor factory has no editor. One
 * built with a factory passes that factory itself and its own `EditorConnection`.
 */
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (BusLayout, AcceptedAndRefusedLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* what; Set main; Set sidechain; Set output; bool accepted; };
    const Case cases[] = {
        { "mono in, stereo out", Set::mono(), Set::disabled(), Set::stereo(), true },
        { "stereo in", Set::stereo(), Set::disabled(), Set::stereo(), true },
        { "5.1 in", Set::create5point1(), Set::disabled(), Set::stereo(), true },
        { "mono sidechain", Set::mono(), Set::mono(), Set::stereo(), true },
        { "stereo sidechain", Set::mono(), Set::stereo(), Set::stereo(), true },
        { "mono out", Set::mono(), Set::disabled(), Set::mono(), false },
        { "5.1 out", Set::mono(), Set::disabled(), Set::create5point1(), false },
        { "no main input", Set::disabled(), Set::disabled(), Set::stereo(), false },
        { "four-channel sidechain", Set::mono(), Set::quadraphonic(), Set::stereo(), false },
    };

    // One processor answers every case, so each layout is judged on its own, without being
    // applied.
    NewProjectAudioProcessor p;
    for (const auto& c : cases)
    {
        // Buses are added in the processor's order: main input, then sidechain, then output.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.main);
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

TEST (BusLayout, DeclaredBusesAndFixedAnswers)
{
    NewProjectAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::mono());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    // The sidechain defaults to stereo but starts disabled, while the main input starts enabled as
    // mono.
    EXPECT_EQ (p.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ (p.getName(), "Vembrik");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
}

// The window lives in a library above the processor: a processor opens only
// the editor its creator handed it, and hands it itself.
TEST (BusLayout, OpensTheEditorItsCreatorHandedIt)
{
    // Without a factory, the processor reports no editor and `createEditorIfNeeded` returns null.
    NewProjectAudioProcessor withoutWindow;
    EXPECT_FALSE (withoutWindow.hasEditor());
    EXPECT_EQ (withoutWindow.createEditorIfNeeded(), nullptr);

    struct BlankEditor : juce::AudioProcessorEditor
    {
        explicit BlankEditor (juce::AudioProcessor& owner) : AudioProcessorEditor (owner) {}
        void paint (juce::Graphics&) override {}
    };
    // These are static so that the lambda, which captures nothing, can record what it was handed.
    static juce::AudioProcessor* editedProcessor = nullptr;
    static vembrik::EditorConnection* handedConnection = nullptr;
    NewProjectAudioProcessor withWindow ([] (juce::AudioProcessor& owner, vembrik::EditorConnection& connection) -> juce::AudioProcessorEditor*
    {
        editedProcessor = &owner;
        handedConnection = &connection;
        return new BlankEditor (owner);
    });
    ASSERT_TRUE (withWindow.hasEditor());
    // Declared after `withWindow`, so the editor is destroyed before its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (withWindow.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editedProcessor, &withWindow);
    EXPECT_EQ (handedConnection, &withWindow.getEditorConnection());
}
