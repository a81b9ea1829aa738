/*
 * Checks the sample browser window as it sits over the editor's panel. The tests cover opening and
 * fading out, closing on a press outside, reopening where it was left, and walking folders with
 * rows, keys, BACK, UP and the path menu. They also cover auto-preview, the path bar's click rule,
 * and the layout at each shared UI scale preset. Each test acts through the fixture's presses,
 * clicks and ticks, then reads the window's state(), nav() and ui() along with the processor's
 * fields.
 */
#include "BrowserEditorFixture.h"

using namespace vembrik;
using namespace vembrik::test;

using SampleBrowserWindow = BrowserEditorFixture;

TEST_F (SampleBrowserWindow, SamplesOpensOverThePanelAndClosesWithTheFade)
{
    // The info panel is opened first to show that opening SAMPLES closes it.
    editor->setInfoPanelOpen (true);
    press (editor->getSamplesButton());
    EXPECT_TRUE (state().browserOpen);
    EXPECT_FALSE (state().infoPanelOpen) << "the panel's overlays exclude each other";
    EXPECT_EQ (state().browserArea, editor->getLayout().panelArea);
    // These rectangles are the preset 0 values from the scale table in LaysOutAtEveryScale.
    EXPECT_EQ (state().binFrameArea, juce::Rectangle<int> (469, 75, 226, 166));
    EXPECT_EQ (ui().binList.getBounds(), juce::Rectangle<int> (472, 122, 220, 116));

    ticks (1);
    EXPECT_NEAR (state().browserAmount, 0.12f, 1e-6f);
    for (auto* c : ui().all())
    {
        EXPECT_TRUE (c->isVisible()) << c->getName();
        // The tolerance is half of one 1/255 step, because the component stores alpha as a byte.
        EXPECT_NEAR (c->getAlpha(), 0.12f, 0.5f / 255.0f) << c->getName() << ": the alpha is kept as a byte";
    }

    // A second press closes the window. The frame area empties at once, while the backdrop fades
    // over the following ticks.
    press (editor->getSamplesButton());
    EXPECT_FALSE (state().browserOpen);
    EXPECT_TRUE (state().binFrameArea.isEmpty());
    ticks (1);
    for (auto* c : ui().all())
        EXPECT_FALSE (c->isVisible()) << c->getName() << ": hidden at once, only the backdrop fades";
    // After one tick the backdrop is still above 0.01, and the column listings are kept until the
    // fade ends.
    EXPECT_GT (state().browserAmount, 0.01f);
    EXPECT_FALSE (nav().columnEntries[0].empty()) << "the listings stay until the fade ends";

    // Forty ticks take the backdrop to 0.01 or below. The listings are then cleared, but
    // browserFolder keeps its value for the next opening.
    ticks (40);
    EXPECT_LE (state().browserAmount, 0.01f);
    for (const auto& entries : nav().columnEntries)
        EXPECT_TRUE (entries.empty());
    EXPECT_EQ (nav().browserFolder, juce::File ("/")) << "the folder outlives the fade";
}

TEST_F (SampleBrowserWindow, APressOutsideTheBrowserClosesIt)
{
    press (editor->getSamplesButton());
    // One point inside the browser and one in the header above it. Only the header press closes
    // the window.
    const juce::Point<float> inside (350.0f, 250.0f), header (300.0f, 30.0f);
    editor->mouseDown (mouseEvent (*editor, inside, inside, false));
    EXPECT_TRUE (state().browserOpen);
    editor->mouseDown (mouseEvent (*editor, header, header, false));
    EXPECT_FALSE (state().browserOpen);
}

TEST_F (SampleBrowserWindow, OpensAtTheLastDirectoryThenWhereItWas)
{
    processor.lastDirectory = tree.at ("Drums/Snare").getFullPathName();
    press (editor->getSamplesButton());
    EXPECT_EQ (nav().browserFolder, tree.at ("Drums/Snare"));
    EXPECT_EQ (nav().columnFolders[3], tree.at ("Drums/Snare"));
    EXPECT_EQ (ui().pathBar.getPathText(), tree.at ("Drums/Snare").getFullPathName());

    // Choose a file, close, reopen: same folder, the file highlighted.
    clickRow (ui().columnLists[3], rowNamed (3, "snare_v2.aiff"));
    // Cancel, then let the fade finish with the same 40 ticks that clear the listings in the first
    // test.
    press (ui().cancelButton);
    ticks (40);
    // A new lastDirectory is ignored on reopening: the window returns to Snare with snare_v2.aiff
    // selected.
    processor.lastDirectory = tree.at ("Drums/Kick").getFullPathName();
    press (editor->getSamplesButton());
    EXPECT_EQ (nav().browserFolder, tree.at ("Drums/Snare"));
    EXPECT_EQ (ui().columnLists[3].getSelectedRows().size(), 1);
    EXPECT_EQ (ui().columnLists[3].getSelectedRow(), rowNamed (3, "snare_v2.aiff"));
    EXPECT_EQ (ui().pathBar.getPathText(), tree.at ("Drums/Snare").getFullPathName()) << "the bar names the folder";
}

TEST_F (SampleBrowserWindow, RowsAndButtonsWalkTheFolders)
{
    processor.lastDirectory = tree.at ("Drums").getFullPathName();
    press (editor->getSamplesButton());
    // There is no history yet, so BACK is unavailable.
    EXPECT_FALSE (available (ui().backButton));
    EXPECT_TRUE (available (ui().upButton));

    // Opening Kick shifts the columns, and column 2 now shows Drums with the Kick row highlighted.
    clickRow (ui().columnLists[3], rowNamed (3, "Kick"));
    EXPECT_EQ (nav().browserFolder, tree.at ("Drums/Kick"));
    EXPECT_EQ (ui().columnLists[2].getSelectedRow(), rowNamed (2, "Kick")) << "the way to the next column is highlighted";
    EXPECT_TRUE (available (ui().backButton));

    // The arrow keys choose rows too, and a folder opens at once.
    ui().columnLists[3].keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (nav().browserFolder, tree.at ("Drums/Kick/Room"));
    press (ui().backButton);
    EXPECT_EQ (nav().browserFolder, tree.at ("Drums/Kick"));
    press (ui().backButton);
    EXPECT_EQ (nav().browserFolder, tree.at ("Drums"));
    EXPECT_FALSE (available (ui().backButton));

    // Drums sits directly under tree.root, so one UP reaches the root of the tree.
    press (ui().upButton);
    EXPECT_EQ (nav().browserFolder, tree.root);
    browser().openSampleBrowserDirectory (juce::File ("/"), true);
    const auto history = nav().backHistory.size();
    // At the filesystem root, UP neither moves nor adds a history entry, and it turns unavailable.
    press (ui().upButton);
    EXPECT_EQ (nav().browserFolder, juce::File ("/"));
    EXPECT_EQ (nav().backHistory.size(), history);
    EXPECT_FALSE (available (ui().upButton));

    // A path menu choice opens that ancestor.
    browser().openSampleBrowserDirectory (tree.at ("Drums/Kick"), false);
    const auto chain = nav().pathChain();
    // With the chain running down to Drums/Kick, index size-1 would be Kick and size-3 is two
    // levels up, which is tree.root.
    browser().choosePathMenuItem (firstPathMenuItemId + chain.size() - 3, chain);
    EXPECT_EQ (nav().browserFolder, tree.root);
}

TEST_F (SampleBrowserWindow, AutoPreviewPlaysEachChosenFileOnceAndNothingWhenOff)
{
    using Names = std::vector<juce::String>;
    processor.lastDirectory = tree.at ("Drums/Kick").getFullPathName();
    press (editor->getSamplesButton());
    // Both are drained first, so each later check sees only what the next action caused.
    takePreviews();
    takeProcessorPreviewRequest();
    auto& column = ui().columnLists[3];       // Room/, Kick.WAV, kick_2.flac

    clickRow (column, rowNamed (3, "Kick.WAV"));
    EXPECT_EQ (takePreviews(), Names { "Kick.WAV" });
    EXPECT_TRUE (takeProcessorPreviewRequest()) << "the processor has the file ready for its audio thread";
    column.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (takePreviews(), Names { "kick_2.flac" }) << "moving with the arrow keys plays each file";
    EXPECT_EQ (nav().focusedFile, tree.at ("Drums/Kick/kick_2.flac"));

    // Choosing a folder plays nothing.
    browser().openSampleBrowserDirectory (tree.at ("Drums"), true);
    // Choosing a folder row opens it and previews nothing.
    clickRow (ui().columnLists[3], rowNamed (3, "Snare"));
    EXPECT_EQ (takePreviews(), Names {});

    // Auto-preview starts on, so this press turns it off.
    press (ui().previewButton);
    EXPECT_FALSE (ui().previewButton.getToggleState());
    EXPECT_FALSE (nav().autoPreview);
    takeProcessorPreviewRequest();
    clickRow (ui().columnLists[3], rowNamed (3, "snare_v1.wav"));
    ui().columnLists[3].keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (nav().focusedFile, tree.at ("Drums/Snare/snare_v2.aiff"));
    // With auto-preview off, a double-click still stages the file but asks for no preview.
    doubleClickRow (ui().columnLists[3], rowNamed (3, "snare_v2.aiff"));
    EXPECT_EQ (takePreviews(), Names {}) << "auto-preview off plays nothing";
    EXPECT_FALSE (takeProcessorPreviewRequest());
    EXPECT_EQ (binNames(), juce::StringArray ("snare_v2.aiff")) << "a double-click still stages the file";

    press (ui().previewButton);
    EXPECT_TRUE (nav().autoPreview);
    // With auto-preview back on, selecting a BIN row previews that row's file.
    ui().binList.selectRow (0);
    EXPECT_EQ (takePreviews(), Names { "snare_v2.aiff" }) << "a BIN row plays as well";
}

TEST_F (SampleBrowserWindow, ThePathBarClicksUnlessDragged)
{
    // A standalone bar, so clicks can be counted through onClick alone.
    SampleBrowserPathBar bar;
    bar.setBounds (0, 0, 200, 20);
    int clicks = 0;
    bar.onClick = [&clicks] { ++clicks; };

    const juce::Point<float> at (10.0f, 10.0f), away (150.0f, 40.0f);
    bar.mouseUp (mouseEvent (bar, at, at, false));
    EXPECT_EQ (clicks, 1);
    // A release flagged as dragged is not counted, while a release at a moved point without the
    // flag still counts.
    bar.mouseUp (mouseEvent (bar, away, at, true));
    EXPECT_EQ (clicks, 1) << "a drag is no click";
    bar.mouseUp (mouseEvent (bar, away, away, false));
    EXPECT_EQ (clicks, 2) << "a release without a drag is a click";
}

TEST_F (SampleBrowserWindow, LaysOutAtEveryScale)
{
    // Bin list bounds and frame bounds for presets 0 to 2. Preset 1 is about 1.5 times preset 0
    // (472 to 708), and preset 2 is exactly twice it (472 to 944).
    const std::array<std::pair<juce::Rectangle<int>, juce::Rectangle<int>>, 3> expected { {
        { { 472, 122, 220, 116 }, { 469, 75, 226, 166 } },
        { { 708, 183, 330, 174 }, { 704, 113, 338, 248 } },
        { { 944, 244, 440, 232 }, { 938, 150, 452, 332 } } } };

    // A shared static value. It is restored at the end so that other tests start from the same
    // preset.
    auto& shared = NewProjectAudioProcessor::getSharedUiScalePresetIndex();
    const auto before = shared.load();
    press (editor->getSamplesButton());
    for (int preset = 0; preset < 3; ++preset)
    {
        shared.store (preset);
        // One tick lets the window pick up the new preset before the bounds are read.
        ticks (1);
        EXPECT_EQ (ui().binList.getBounds(), expected[(size_t) preset].first) << "preset " << preset;
        EXPECT_EQ (state().binFrameArea, expected[(size_t) preset].second) << "preset " << preset;
        // Row height and popup scale follow the editor's scale, for example 19 pixels scaled by
        // the preset factor.
        EXPECT_EQ (ui().columnLists[0].getRowHeight(), editor->getLayout().scale.px (19));
        EXPECT_FLOAT_EQ (browser().getPopupLookAndFeel().getScaleFactor(), editor->getLayout().scale.factor());
    }
    shared.store (before);
}
