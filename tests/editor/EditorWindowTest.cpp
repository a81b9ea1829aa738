/*
 * Exercises whole editor windows on a processor. It covers the layout at each shared scale preset,
 * and that the analysis feed runs only while at least one editor is open. It checks the
 * phase-inversion reset that the host hears when an editor opens, and how a preset chosen by
 * another instance reaches this window on its next tick. The rest covers knob clicks, meter
 * levels, draining records in batches, and destroying editors while an audio thread keeps
 * processing.
 */
#include "EditorFixture.h"
#include "engine/ParameterTable.h"

#include <thread>

using namespace vembrik;
using namespace vembrik::test;

namespace
{
    // Whether the analysis feed runs: after a few blocks with an editor open,
    // records are waiting.
    int recordsAfterProcessing (EditorFixture& f)
    {
        // Eight blocks followed by one drain of up to 512 records. A result of 0 means that
        // nothing reached the editor connection, that is, the feed is stopped.
        f.process (8);
        std::array<ScopeColumn, 512> scratch;
        return f.connection().drainAnalysis (scratch.data(), (int) scratch.size());
    }
}

TEST (EditorWindow, OpensAtTheSharedPresetWithItsParts)
{
    for (int preset = 0; preset < 3; ++preset)
    {
        EditorFixture f;
        // A new processor brings the process to the user's stored preset, so
        // the preset is chosen after it exists.
        f.editor.reset();
        // The preset index is shared by the whole process, so it is set before the editor is
        // created, and that editor must lay itself out at the preset.
        NewProjectAudioProcessor::getSharedUiScalePresetIndex().store (preset);
        f.editor.reset (dynamic_cast<NewProjectAudioProcessorEditor*> (f.processor.createEditor()));
        const auto expected = computeEditorLayout (preset);
        EXPECT_EQ (f.editor->getWidth(), expected.width);
        EXPECT_EQ (f.editor->getHeight(), expected.height);
        EXPECT_EQ (f.editor->getKnob (0).getBounds(), expected.knobs[0]);
        EXPECT_EQ (f.editor->getSamplesButton().getBounds(), expected.samplesButton);
        EXPECT_EQ (f.editor->getCaption (3).getText(), "LEVELING");
        EXPECT_EQ (f.editor->getSamplesButton().getButtonText(), "SAMPLES");
        EXPECT_EQ (f.editor->getLinkButton().getButtonText(), "LINK");
        EXPECT_TRUE (f.editor->isOpaque());
    }
    // Resetting to 0 keeps later tests, which share the index, starting at 100 %.
    NewProjectAudioProcessor::getSharedUiScalePresetIndex().store (0);
}

TEST (EditorWindow, TwoEditorsInAnyOrderLeaveTheFeedStopped)
{
    // Closing in either order must leave the feed running while one window remains, and stopped
    // once both are gone.
    for (const auto firstClosesFirst : { true, false })
    {
        EditorFixture f;
        auto second = std::unique_ptr<juce::AudioProcessorEditor> (f.processor.createEditor());
        EXPECT_GT (recordsAfterProcessing (f), 0);

        if (firstClosesFirst) f.editor.reset(); else second.reset();
        EXPECT_GT (recordsAfterProcessing (f), 0) << "one window is still open";
        if (firstClosesFirst) second.reset(); else f.editor.reset();
        EXPECT_EQ (recordsAfterProcessing (f), 0) << "no window open, no feed";

        // Closing more often than opening never makes the count negative.
        f.connection().editorClosed();
        // If the extra close had driven the count below zero, this single open would not lift it
        // above zero and the feed would stay off.
        f.editor.reset (dynamic_cast<NewProjectAudioProcessorEditor*> (f.processor.createEditor()));
        EXPECT_GT (recordsAfterProcessing (f), 0);
    }
}

TEST (EditorWindow, OpeningTurnsPhaseInversionOffAndTheHostHears)
{
    NewProjectAudioProcessor processor { &NewProjectAudioProcessorEditor::create };
    test::HostLog host;
    processor.addListener (&host);
    // The log is cleared after the setup change, so that only what happens while the editor opens
    // is counted.
    processor.getEditorConnection().setPlainValue (ParameterIds::phaseInvert, 1.0f, true);
    host.events.clear();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (processor.getEditorConnection().getPlainValue (ParameterIds::phaseInvert), 0.0f);
    // Exactly one change is expected inside a gesture, and it goes to 0, so the host sees the
    // reset as a user edit.
    const auto changes = host.changesInsideGestures (parameterIndex (processor, ParameterIds::phaseInvert));
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0], 0.0f);
    editor.reset();
    processor.removeListener (&host);
}

TEST (EditorWindow, APresetChosenElsewhereResizesAtTheNextTickAndClearsTheScope)
{
    NewProjectAudioProcessor::getSharedUiScalePresetIndex().store (0);
    EditorFixture f;
    // Forty blocks at 0.5 plus one tick fill the scope, which has one column per window pixel, so
    // 700 at 100 %.
    f.process (40, 0.5f);
    f.ticks (1);
    EXPECT_EQ (f.editor->getEditorState().scope.size(), 700);

    NewProjectAudioProcessor other { &NewProjectAudioProcessorEditor::create };
    other.getEditorConnection().setUiScalePresetIndex (1);   // another instance's window chose 150 %
    EXPECT_EQ (f.editor->getWidth(), 700);
    f.ticks (1);
    EXPECT_EQ (f.editor->getWidth(), 1050);
    EXPECT_EQ (f.editor->getHeight(), 600);
    EXPECT_EQ (f.editor->getAppliedScalePreset(), 1);
    const auto& scope = f.editor->getEditorState().scope;
    // After the resize the scope has 1050 columns, one per pixel again, and every envelope is 0,
    // so the old columns were dropped rather than stretched.
    ASSERT_EQ (scope.size(), 1050);
    for (int j = 0; j < scope.size(); ++j)
        ASSERT_EQ (scope.envelope (j), 0.0f) << j;

    other.getEditorConnection().setUiScalePresetIndex (0);
}

TEST (EditorWindow, ClickingTheLevelingKnobTogglesTheVelocityOverlay)
{
    EditorFixture f;
    auto& knob = f.editor->getKnob (3);
    const auto before = knob.getValue();
    // A press and a release at the same point, with no drag between them, count as a click.
    const juce::Point<float> centre { 39.5f, 39.5f };

    // The first click shows the overlay and the second hides it again.
    for (const auto expected : { true, false })
    {
        knob.mouseDown (mouseEvent (knob, centre, centre, false));
        knob.mouseUp (mouseEvent (knob, centre, centre, false));
        EXPECT_EQ (f.editor->isVelocityOverlayShown(), expected);
    }
    EXPECT_EQ (knob.getValue(), before);   // a click changes nothing

    // The other knobs have no click action.
    f.editor->getKnob (0).mouseDown (mouseEvent (f.editor->getKnob (0), centre, centre, false));
    f.editor->getKnob (0).mouseUp (mouseEvent (f.editor->getKnob (0), centre, centre, false));
    EXPECT_FALSE (f.editor->isVelocityOverlayShown());
}

TEST (EditorWindow, MetersShowTheBlockPeaks)
{
    EditorFixture f;
    f.connection().setPlainValue (ParameterIds::mix, 0.0f, true);
    f.process (4, 0.0f);
    f.ticks (1);
    // A silent input with mix at 0 reads -68 dB, the bottom of the meter.
    EXPECT_FLOAT_EQ (f.editor->getEditorState().meters[0].levelDb, -68.0f);   // a peak of exactly 0

    // A peak of 2.0 is about +6 dB, and both channels show it clamped to 0 dB.
    f.process (4, 2.0f);
    f.ticks (1);
    EXPECT_FLOAT_EQ (f.editor->getEditorState().meters[0].levelDb, 0.0f);     // clamped at the top
    EXPECT_FLOAT_EQ (f.editor->getEditorState().meters[1].levelDb, 0.0f);
}

TEST (EditorWindow, ABurstOfRecordsIsDrainedOverSeveralTicksWithoutLoss)
{
    EditorFixture f;
    // 700 records of 288 samples wait when the window looks for the first time.
    const auto records = 700;
    // The added block covers the remainder lost in the integer division, so at least 700 records
    // are waiting.
    f.process (records * 288 / EditorFixture::blockSize + 1);

    // One tick drains at most 512 records, leaving 700 − 512 = 188 for the following ticks.
    f.ticks (1);
    std::array<ScopeColumn, 512> rest;
    EXPECT_EQ (f.connection().drainAnalysis (rest.data(), (int) rest.size()), records - 512);
}

TEST (EditorWindow, DestroyedWhileTheAudioThreadKeepsProcessing)
{
    NewProjectAudioProcessor processor { &NewProjectAudioProcessorEditor::create };
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };

    // Runs processBlock continuously on its own thread. It writes a 10-sample pulse at 0.9 every
    // 4800 samples, which is every 100 ms at 48 kHz.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int n = 0;
        while (running.load())
        {
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, (++n % 4800) < 10 ? 0.9f : 0.0f);
            processor.processBlock (buffer, midi);
        }
    });

    // Twenty editors are each created, ticked five times and destroyed while audio keeps running.
    // The test passes if none of this crashes or hangs.
    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<NewProjectAudioProcessorEditor> editor (
            dynamic_cast<NewProjectAudioProcessorEditor*> (processor.createEditor()));
        for (int t = 0; t < 5; ++t)
            editor->runRefreshTick();
    }

    // The thread is stopped and joined before the processor goes out of scope, because the thread
    // uses the processor by reference.
    running.store (false);
    audio.join();
}
