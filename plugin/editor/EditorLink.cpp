/*
 * Keeps the editor's view of instance linking in step with the connection: the selected instance
 * IDs, the candidate list, the two link parameters, the LINK button's text and the chooser list.
 * refreshInstanceLinkButtonState is the central step: it re-reads selection and candidates, drops
 * IDs with no candidate, switches linking off when nothing is selected and relabels the button.
 * Opening the chooser, each chooser click and each committed name end in it. InstanceLinkListModel
 * draws the chooser and forwards its clicks, with row 0 for NONE and row n for candidate n − 1.
 * The name field is shown over the NAME cell between a begin and a commit or cancel, guarded by
 * state.nameEditing.
 */
#include "editor/PluginEditor.h"

#include "core/EditorConnection.h"
#include "engine/ParameterTable.h"
#include "editor/EditorPalette.h"
#include "editor/FittedTextCache.h"

// The editor's side of instance linking: the LINK button's summary, the
// chooser list, keeping the link parameters in step with the selection, and
// the instance-name field in the NAME cell.

using namespace vembrik;

namespace
{
    juce::String defaultInstanceName (uint64_t id)
    {
        // Fallback label from the low 16 bits of the ID as four upper-case hex digits, e.g. an ID
        // ending in 0x2af gives INST-02AF.
        return "INST-" + juce::String::toHexString ((juce::int64) (id & 0xFFFFu)).toUpperCase().paddedLeft ('0', 4);
    }
}

void NewProjectAudioProcessorEditor::refreshInstanceLinkButtonState()
{
    // Set when anything the indicator cells show has changed, so they repaint only then.
    auto changed = false;
    const auto selected = connection.getSelectedInstanceLinkIds();
    // The connection's selection replaces the local copy only when it differs, and that alone
    // counts as a change.
    if (selected != linkSelection)
    {
        linkSelection = selected;
        changed = true;
    }

    // Candidates are fetched fresh on each refresh, before the pruning below relies on them.
    linkCandidates = connection.listLinkCandidates();

    // Instances that went away drop out of the selection.
    std::vector<uint64_t> kept;
    // Kept IDs stay in selection order; a pruned selection is written back so the connection
    // agrees.
    for (const auto id : linkSelection)
        if (std::any_of (linkCandidates.begin(), linkCandidates.end(), [id] (const auto& c) { return c.id == id; }))
            kept.push_back (id);
    if (kept != linkSelection)
    {
        linkSelection = kept;
        connection.setSelectedInstanceLinkIds (kept);
        changed = true;
    }

    juce::String text;
    if (linkSelection.empty())
    {
        // The call comes first in the || so it runs even when something has already changed.
        changed = forceInstanceLinkModeOff() || changed;
        text = "LINK";
    }
    else if (linkSelection.size() == 1)
    {
        // One selected ID shows its candidate's name, or the INST- fallback if no candidate
        // matches.
        text = defaultInstanceName (linkSelection.front());
        for (const auto& c : linkCandidates)
            if (c.id == linkSelection.front())
                text = c.name;
    }
    else
    {
        // Two or more show a count, e.g. 3 LINKS.
        text = juce::String ((int) linkSelection.size()) + " LINKS";
    }

    // The button is relabelled and repainted only when its text changes; linkButtonText is updated
    // on every refresh.
    if (text != linkButton.getButtonText())
    {
        linkButton.setButtonText (text);
        linkButton.repaint();
    }
    linkButtonText = text;

    // An open chooser reloads its rows, as the candidates may have changed.
    if (state.linkChooserOpen)
        linkChooserList.updateContent();
    if (changed)
        repaint (layout.indicatorArea);
}

bool NewProjectAudioProcessorEditor::forceInstanceLinkModeOff()
{
    auto changed = false;
    // The mode is rounded before the check, so a value already at 1 causes no write.
    if (connection.hasParameter (ParameterIds::instanceLinkMode) && roundToEven (connection.getPlainValue (ParameterIds::instanceLinkMode)) != 1)
    {
        connection.setNormalisedValue (ParameterIds::instanceLinkMode, 1.0f, true);   // "Off"
        changed = true;
    }
    // Enable counts as on above 0.5 and is written as plain 0.
    if (connection.hasParameter (ParameterIds::instanceLinkEnable) && connection.getPlainValue (ParameterIds::instanceLinkEnable) > 0.5f)
    {
        connection.setPlainValue (ParameterIds::instanceLinkEnable, 0.0f, true);
        changed = true;
    }
    // True when either parameter was written, so the caller knows to repaint the indicators.
    return changed;
}

void NewProjectAudioProcessorEditor::updateInstanceLinkOverlayBounds()
{
    // One row per candidate plus the NONE row, capped at 12; e.g. 3 candidates give 4 rows, while
    // 20 give 12 and the rest scroll.
    const auto rows = std::min ((int) linkCandidates.size() + 1, 12);
    const auto rowHeight = linkChooserList.getRowHeight();
    const auto button = linkButton.getBounds();
    // The chooser hangs 4 scaled pixels below the LINK button at its width, with 6 pixels of
    // padding at top and bottom; the list sits 3 pixels inside it.
    state.linkChooserArea = { button.getX(), button.getBottom() + layout.scale.px (4), button.getWidth(),
                              rows * rowHeight + 2 * layout.scale.px (6) };
    const auto inset = layout.scale.px (3);
    linkChooserList.setBounds (state.linkChooserArea.getX() + inset, state.linkChooserArea.getY() + inset,
                               std::max (state.linkChooserArea.getWidth() - 2 * inset, 0),
                               std::max (state.linkChooserArea.getHeight() - 2 * inset, 0));
}

void NewProjectAudioProcessorEditor::toggleLinkChooser()
{
    if (state.linkChooserOpen)
    {
        state.linkChooserOpen = false;
        linkChooserList.setVisible (false);
    }
    else
    {
        // Opening first closes the info panel and the browser, as the panel's overlays exclude
        // each other.
        setInfoPanelOpen (false);
        if (state.browserOpen)
            closeSampleBrowser();
        state.linkChooserOpen = true;
        // Refreshing comes before setting bounds because the row count depends on the freshly
        // fetched candidates.
        refreshInstanceLinkButtonState();
        updateInstanceLinkOverlayBounds();
        linkChooserList.updateContent();
        linkChooserList.deselectAllRows();
        linkChooserList.setVisible (true);
        linkChooserList.toFront (false);
    }
    // On opening this repaints the new area; on closing, the area from the last opening, since
    // linkChooserArea is recomputed only on open.
    repaint (state.linkChooserArea.expanded (layout.scale.px (2)));
}

void NewProjectAudioProcessorEditor::closeLinkChooser()
{
    state.linkChooserOpen = false;
    linkChooserList.setVisible (false);
    repaint (state.linkChooserArea.expanded (layout.scale.perPreset (2, 3, 4)));
}

void NewProjectAudioProcessorEditor::linkChooserRowClicked (int row)
{
    // Row 0 is NONE: it clears the selection, and the refresh below then switches linking off.
    if (row == 0)
    {
        linkSelection.clear();
        connection.setSelectedInstanceLinkIds ({});
    }
    else if (row - 1 < (int) linkCandidates.size())
    {
        // Row n is candidate n − 1; a click toggles that ID in the selection and writes the whole
        // selection back.
        const auto id = linkCandidates[(size_t) row - 1].id;
        const auto found = std::find (linkSelection.begin(), linkSelection.end(), id);
        if (found == linkSelection.end())
        {
            linkSelection.push_back (id);
            connection.setSelectedInstanceLinkIds (linkSelection);

            // Ticking an instance switches linking on.
            auto changed = false;
            // The mode goes to normalised 0 and enable to 1, each only if not already there.
            if (connection.hasParameter (ParameterIds::instanceLinkMode) && roundToEven (connection.getPlainValue (ParameterIds::instanceLinkMode)) != 0)
            {
                connection.setNormalisedValue (ParameterIds::instanceLinkMode, 0.0f, true);   // "Hard"
                changed = true;
            }
            if (connection.hasParameter (ParameterIds::instanceLinkEnable) && connection.getPlainValue (ParameterIds::instanceLinkEnable) < 0.5f)
            {
                connection.setPlainValue (ParameterIds::instanceLinkEnable, 1.0f, true);
                changed = true;
            }
            if (changed)
                repaint (layout.indicatorArea);
        }
        else
        {
            // Unticking leaves the link parameters alone; only an empty selection switches them
            // off, through the refresh below.
            linkSelection.erase (found);
            connection.setSelectedInstanceLinkIds (linkSelection);
        }
    }
    else
    {
        // A row past the end of the list changes nothing and skips the refresh and repaint.
        return;
    }

    // The refresh relabels the button and repaints the indicators; the list repaint redraws the
    // tick boxes.
    refreshInstanceLinkButtonState();
    linkChooserList.repaint();
}

void NewProjectAudioProcessorEditor::beginInstanceNameEdit()
{
    state.nameEditing = true;
    instanceNameEditor.setBounds (layout.nameEditor);
    // The field opens on the stored name without notifying listeners, all text selected so typing
    // replaces it.
    instanceNameEditor.setText (connection.getInstanceLinkName(), false);
    instanceNameEditor.setVisible (true);
    instanceNameEditor.grabKeyboardFocus();
    instanceNameEditor.selectAll();
    repaint (layout.cell (IndicatorCell::name).expanded (layout.scale.px (2)));
}

void NewProjectAudioProcessorEditor::commitInstanceNameEdit()
{
    // Both Return and focus loss call this, so a second call after the edit has closed does
    // nothing.
    if (! state.nameEditing)
        return;
    // The text is stored as typed, and the indicator area repaint redraws the NAME cell.
    connection.setInstanceLinkName (instanceNameEditor.getText());
    state.nameEditing = false;
    instanceNameEditor.setVisible (false);
    refreshInstanceLinkButtonState();
    repaint (layout.indicatorArea);
}

void NewProjectAudioProcessorEditor::cancelInstanceNameEdit()
{
    // Cancelling writes nothing, so the stored name stays as it was.
    if (! state.nameEditing)
        return;
    state.nameEditing = false;
    instanceNameEditor.setVisible (false);
    repaint (layout.cell (IndicatorCell::name).expanded (layout.scale.px (2)));
}

void NewProjectAudioProcessorEditor::configureInstanceNameEditor()
{
    auto& e = instanceNameEditor;
    e.setTextToShowWhenEmpty ("Instance Name", juce::Colour (0x88F6F1E2u));
    // The editor draws no box of its own, so the NAME cell's painting shows through.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        e.setColour (id, juce::Colours::transparentBlack);
    e.setColour (juce::TextEditor::textColourId, palette::cream);
    e.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x44D5BF7Au));
    e.setColour (juce::TextEditor::highlightedTextColourId, palette::cream);
    e.setJustification (juce::Justification::centred);
    e.setBorder ({});
    e.setIndents (0, 0);
    e.setPopupMenuEnabled (false);
    e.setScrollbarsShown (false);
    e.setSelectAllWhenFocused (true);
    // Return and focus loss both commit; only Escape discards the edit.
    e.onReturnKey = [this] { commitInstanceNameEdit(); };
    e.onEscapeKey = [this] { cancelInstanceNameEdit(); };
    e.onFocusLost = [this] { commitInstanceNameEdit(); };
}

void NewProjectAudioProcessorEditor::configureLinkChooserList()
{
    auto& l = linkChooserList;
    // The model reads candidates and selection back from this editor, so the list mirrors
    // linkCandidates and linkSelection.
    l.setModel (&linkChooserModel);
    l.setMultipleSelectionEnabled (false);
    l.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x33000000u));
    l.setColour (juce::ListBox::outlineColourId, juce::Colour (0x66D5BF7Au));
    l.setColour (juce::ListBox::textColourId, palette::cream);
    l.setColour (juce::ScrollBar::thumbColourId, palette::darkRed);
    l.setColour (juce::ScrollBar::backgroundColourId, palette::cellBlack);
    l.setColour (juce::ScrollBar::trackColourId, palette::cellOutline);
}

//==============================================================================
namespace vembrik
{

// One row more than the candidates, for the leading NONE row.
int InstanceLinkListModel::getNumRows()    { return (int) editor.getLinkCandidates().size() + 1; }

void InstanceLinkListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& candidates = editor.getLinkCandidates();
    const auto& selection = editor.getLinkSelection();
    // Rows outside 0 to the candidate count draw nothing.
    if (row < 0 || row > (int) candidates.size())
        return;

    // NONE is ticked exactly when nothing is selected; any other row when its candidate's ID is in
    // the selection.
    const auto ticked = row == 0 ? selection.empty()
                                 : std::find (selection.begin(), selection.end(), candidates[(size_t) row - 1].id) != selection.end();
    const auto name = row == 0 ? juce::String ("NONE") : candidates[(size_t) row - 1].name;
    const auto sc = editor.getLayout().scale;
    const auto lineWidth = (float) sc.lineWidth();

    g.setColour (juce::Colour (0x08000000u));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (0x32D5BF7Au));
    g.drawLine (0.0f, (float) height - lineWidth / 2.0f, (float) width, (float) height - lineWidth / 2.0f, lineWidth);

    // The tick box sits in a column up to 22 scaled pixels wide, inset by 5 on each side; e.g.
    // with e = 22 and f = 5 it is 12 pixels wide, its height following the row.
    const auto f = sc.px (5), e = std::min (width, sc.px (22));
    const juce::Rectangle<float> box ((float) f, (float) f, (float) std::max (e - 2 * f, 0), (float) std::max (height - 2 * f, 0));
    g.setColour (juce::Colour (0x88D5BF7Au));
    g.drawRoundedRectangle (box, sc (2), lineWidth);
    if (ticked)
    {
        g.setColour (palette::gold);
        g.fillRoundedRectangle (box.reduced (sc (3)), sc (1.5f));
    }

    g.setColour (ticked ? palette::cream : juce::Colour (0xFFCCB57Bu));
    g.setFont (juce::Font (sc (10), juce::Font::bold));
    // The name starts 2 scaled pixels right of the box column and ends 2 short of the right edge.
    drawFittedTextCached (g, name, juce::Rectangle<float> ((float) e + sc (2), 0.0f, (float) width - (float) e - sc (4), (float) height).toNearestInt(),
                      juce::Justification::centredLeft, 1);
}

void InstanceLinkListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Clicks go to the editor, which toggles the selection and refreshes.
    editor.linkChooserRowClicked (row);
}

} // namespace vembrik
