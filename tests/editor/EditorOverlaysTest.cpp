// The link chooser, the instance name, the interface-scale popup and the
// tooltips through a real window.
#include "EditorFixture.h"
#include "core/UiSettings.h"
#include "editor/ControlButtonLookAndFeel.h"
#include "editor/ComponentProperties.h"
#include "editor/UiScaleCalloutContent.h"
#include "engine/ParameterTable.h"

using namespace vembrik;
using namespace vembrik::test;

namespace
{
    // Creates a separate processor and sets its link name. The tests expect it among the fixture
    // editor's link candidates while the returned pointer lives, and resetting the pointer removes
    // that instance.
    std::unique_ptr<NewProjectAudioProcessor> namedInstance (const juce::String& name)
    {
        auto p = std::make_unique<NewProjectAudioProcessor> (&NewProjectAudioProcessorEditor::create);
        p->getEditorConnection().setInstanceLinkName (name);
        return p;
    }

    // Clicks row `row` of the open chooser, as the list box reports it.
    void clickRow (EditorFixture& f, int row)   { f.editor->linkChooserRowClicked (row); }

    // Collects the candidate names in the order the editor offers them, so the comparisons check
    // order as well as content. The "NONE" row is not among them.
    juce::StringArray listedNames (EditorFixture& f)
    {
        juce::StringArray names;
        for (const auto& c : f.editor->getLinkCandidates())
            names.add (c.name);
        return names;
    }
}

TEST (LinkChooser, AloneItListsOnlyNoneTickedAndTheButtonReadsLink)
{
    EditorFixture f;
    f.editor->toggleLinkChooser();
    EXPECT_TRUE (f.editor->getEditorState().linkChooserOpen);
    EXPECT_TRUE (f.editor->getLinkChooserList().isVisible());
    // With no other instance, the only row is "NONE".
    EXPECT_EQ (f.editor->getLinkChooserList().getModel()->getNumRows(), 1);
    EXPECT_TRUE (f.editor->getLinkSelection().empty());    // row 0, "NONE", is the ticked one
    EXPECT_EQ (f.editor->getLinkButton().getButtonText(), "LINK");
    // Its place under the LINK button: (488, 51, 85, 32) with one row of 20.
    EXPECT_EQ (f.editor->getEditorState().linkChooserArea, juce::Rectangle<int> (488, 51, 85, 32));
    // A second toggle closes the chooser, so the same call both opens and closes it.
    f.editor->toggleLinkChooser();
    EXPECT_FALSE (f.editor->getLinkChooserList().isVisible());
}

TEST (LinkChooser, TickingAndUntickingKeepsTheButtonAndTheLinkParametersInStep)
{
    EditorFixture f;
    auto snare = namedInstance ("Snare");
    auto tom = namedInstance ("Tom");
    f.editor->toggleLinkChooser();
    ASSERT_EQ (listedNames (f), juce::StringArray ({ "Snare", "Tom" }));
    // There are now three rows, NONE plus two candidates. The list is 32 + 2 × 20 = 72 high, with
    // the same position and width.
    EXPECT_EQ (f.editor->getEditorState().linkChooserArea, juce::Rectangle<int> (488, 51, 85, 72));

    // Row 0 is NONE, so row 1 is the first candidate, Snare. Ticking it sets the mode to Hard and
    // enables linking.
    clickRow (f, 1);
    EXPECT_EQ (f.editor->getLinkButton().getButtonText(), "Snare");
    EXPECT_EQ (f.value (ParameterIds::instanceLinkMode), 0.0f);      // "Hard"
    EXPECT_EQ (f.value (ParameterIds::instanceLinkEnable), 1.0f);

    // With two ticked rows, the button shows a count instead of a name.
    clickRow (f, 2);
    EXPECT_EQ (f.editor->getLinkButton().getButtonText(), "2 LINKS");
    EXPECT_EQ (f.connection().getSelectedInstanceLinkIds().size(), 2u);

    // Clicking ticked rows again unticks them. With nothing ticked, both link parameters return to
    // Off and 0.
    clickRow (f, 1);
    clickRow (f, 2);
    EXPECT_EQ (f.editor->getLinkButton().getButtonText(), "LINK");
    EXPECT_EQ (f.value (ParameterIds::instanceLinkMode), 1.0f);      // "Off"
    EXPECT_EQ (f.value (ParameterIds::instanceLinkEnable), 0.0f);

    // "NONE" clears a selection; the refresh turns linking off.
    clickRow (f, 1);
    clickRow (f, 0);
    EXPECT_TRUE (f.connection().getSelectedInstanceLinkIds().empty());
    EXPECT_EQ (f.value (ParameterIds::instanceLinkMode), 1.0f);
    // A row beyond the candidates does nothing.
    clickRow (f, 9);
    EXPECT_TRUE (f.connection().getSelectedInstanceLinkIds().empty());
}

TEST (LinkChooser, ADestroyedInstanceLeavesTheChooserAndTheSelectionAtTheNextTick)
{
    EditorFixture f;
    auto kick = namedInstance ("Kick");
    auto snare = namedInstance ("Snare");
    f.editor->toggleLinkChooser();
    clickRow (f, 1);
    clickRow (f, 2);
    ASSERT_EQ (f.editor->getLinkButton().getButtonText(), "2 LINKS");

    // A removed instance leaves the list and the selection only after a refresh tick.
    kick.reset();
    f.ticks (1);
    EXPECT_EQ (listedNames (f), juce::StringArray ({ "Snare" }));
    EXPECT_EQ (f.editor->getLinkButton().getButtonText(), "Snare");
    EXPECT_EQ (f.connection().getSelectedInstanceLinkIds().size(), 1u);

    snare.reset();
    f.ticks (1);
    // Losing the last selected instance turns linking off, just as unticking it by hand does.
    EXPECT_EQ (f.editor->getLinkButton().getButtonText(), "LINK");
    EXPECT_EQ (f.value (ParameterIds::instanceLinkMode), 1.0f);
    EXPECT_EQ (f.value (ParameterIds::instanceLinkEnable), 0.0f);
}

TEST (LinkChooser, AnInstanceWithoutANameInItsSlotIsListedByItsSlotPosition)
{
    EditorFixture f;
    auto other = std::make_unique<NewProjectAudioProcessor> (&NewProjectAudioProcessorEditor::create);
    const auto slot = other->getEditorConnection().getInstanceLinkSlot();
    ASSERT_GE (slot, 0);
    {
        // The name is replaced under the bus lock. The block scope releases the lock before the
        // tick.
        InstanceLinkBusLock held;
        held.bus.slots[(size_t) slot].name.replace (held, {});
    }
    f.ticks (1);
    // The label uses the slot number plus one, padded to two digits, so slot 2 is listed as
    // "INST-03".
    EXPECT_EQ (listedNames (f), juce::StringArray ({ "INST-" + juce::String (slot + 1).paddedLeft ('0', 2) }));
}

TEST (InstanceName, ReturnStoresTheFirst24CharactersTrimmedAndEscapeKeepsTheOldName)
{
    EditorFixture f;
    const auto original = f.connection().getInstanceLinkName();
    auto& field = f.editor->getInstanceNameEditor();

    // A click on the name cell opens the editor field with the current name.
    f.click (f.editor->getLayout().cell (IndicatorCell::name).toFloat().getCentre());
    ASSERT_TRUE (f.editor->getEditorState().nameEditing);
    ASSERT_TRUE (field.isVisible());
    EXPECT_EQ (field.getText(), original);
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (606, 117, 77, 9));

    field.setText ("Overhead Left Far Room  Mic XY");   // 30 characters; the 23rd and 24th are spaces
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // the field reports its keys by message
    EXPECT_FALSE (f.editor->getEditorState().nameEditing);
    // Escape leaves the stored name as it was, even though the field's text changed.
    EXPECT_EQ (f.connection().getInstanceLinkName(), original);

    f.editor->beginInstanceNameEdit();
    field.setText ("Overhead Left Far Room  Mic XY");
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (f.editor->getEditorState().nameEditing);
    EXPECT_FALSE (field.isVisible());
    // The first 24 characters are "Overhead Left Far Room" followed by two spaces. Trimming
    // removes the spaces, so 22 characters are stored.
    EXPECT_EQ (f.connection().getInstanceLinkName(), "Overhead Left Far Room");

    // A press elsewhere on the window commits as well.
    f.editor->beginInstanceNameEdit();
    field.setText ("Snare Top");
    // A click on the scope, outside the field, commits the typed name.
    f.click (f.editor->getLayout().scopeArea.toFloat().getCentre());
    EXPECT_EQ (f.connection().getInstanceLinkName(), "Snare Top");
}

TEST (UiScale, ChoosingAPresetResizesEveryWindowAndIsRemembered)
{
    EditorFixture a;
    EditorFixture b;    // another instance's window
    ASSERT_EQ (a.editor->getWidth(), 700);

    a.editor->setUiScaleOverlayOpen();
    EXPECT_TRUE (a.editor->isScalePopupOpen());
    ASSERT_NE (a.editor->getScaleCallout(), nullptr);
    // Preset 1 is 150 %. Choosing it closes the popup and resizes this window from 700 to 1050 at
    // once.
    a.editor->chooseUiScalePreset (1);
    EXPECT_FALSE (a.editor->isScalePopupOpen());
    EXPECT_EQ (a.editor->getWidth(), 1050);            // at once
    EXPECT_EQ (b.editor->getWidth(), 700);
    b.ticks (1);
    // The other window, through the shared preset, follows only on its own next tick.
    EXPECT_EQ (b.editor->getWidth(), 1050);            // at its next tick
    EXPECT_EQ (b.editor->getHeight(), 600);

    // The choice is written to the settings file under "uiScalePreset". The default of -1 would
    // show that the key is missing.
    juce::PropertiesFile settings (UiSettings::getUiSettingsFile(), {});
    EXPECT_EQ (settings.getIntValue ("uiScalePreset", -1), 1);

    // The preset is set back to 0 through the connection, and both windows tick so both return to
    // 700 before the test ends.
    a.connection().setUiScalePresetIndex (0);
    a.ticks (1);
    b.ticks (1);
    EXPECT_EQ (a.editor->getWidth(), 700);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // the dismissed call-out goes away
}

TEST (UiScale, TheCalloutListsThreePresetsWithTheCurrentOneMarked)
{
    // The call-out size scales linearly with the factor: 76 × 78 at 1.0 and 152 × 156 at 2.0.
    EXPECT_EQ (uiScaleCalloutSize (1.0f), juce::Rectangle<int> (76, 78));
    EXPECT_EQ (uiScaleCalloutSize (2.0f), juce::Rectangle<int> (152, 156));
    const auto rows = uiScaleCalloutRows (1.0f, { 0, 0, 76, 78 });
    EXPECT_EQ (rows[0], juce::Rectangle<int> (8, 8, 60, 18));
    // The rows are 60 × 18 at x = 8 and lie directly below one another, so rows[2] starts at y = 8
    // + 2 × 18 = 44.
    EXPECT_EQ (rows[2], juce::Rectangle<int> (8, 44, 60, 18));

    // The content is built with preset 1 current, so rows[1] is the one expected to be filled.
    UiScaleCalloutContent content (1, 1.0f);
    auto image = content.createComponentSnapshot (content.getLocalBounds());
    // Right of the texts, where only a row's fill can be.
    const auto marked = image.getPixelAt (rows[1].getRight() - 4, rows[1].getCentreY());
    const auto plain = image.getPixelAt (rows[0].getRight() - 4, rows[0].getCentreY());
    EXPECT_GT (marked.getAlpha(), 0);     // the current preset's row is filled
    EXPECT_EQ (plain.getAlpha(), 0);

    int chosen = -1;
    content.onSelect = [&] (int row) { chosen = row; };
    // A release inside row 2 reports 2 through onSelect, and a release outside every row reports
    // nothing.
    content.mouseUp (mouseEvent (content, rows[2].getCentre().toFloat(), rows[2].getCentre().toFloat(), false));
    EXPECT_EQ (chosen, 2);
    chosen = -1;
    content.mouseUp (mouseEvent (content, { 2, 2 }, { 2, 2 }, false));     // outside the rows
    EXPECT_EQ (chosen, -1);
}

TEST (UiScale, TheGripIsInvisibleUntilHoveredExceptItsTriangle)
{
    ControlButtonLookAndFeel look;
    juce::TextButton grip;
    // The look and feel is expected to recognise the grip by this component ID.
    grip.setComponentID (uiScaleButtonId);
    grip.setBounds (0, 0, 16, 16);

    // Draws the background and then the text into a cleared 16 × 16 image, the same order in which
    // a button paints itself.
    auto paint = [&] (bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, grip, {}, highlighted, false);
        look.drawButtonText (g, grip, highlighted, false);
        return image;
    };
    const auto rest = paint (false), hovered = paint (true);
    EXPECT_EQ (rest.getPixelAt (4, 4).getAlpha(), 0);        // above the triangle's diagonal: nothing
    EXPECT_GT (rest.getPixelAt (12, 12).getAlpha(), 0);      // the triangle
    // Hovering adds the frame, which makes pixels above the diagonal visible.
    EXPECT_GT (hovered.getPixelAt (4, 4).getAlpha(), 0);     // the frame appears under the pointer
}
