/*
 * Decides which hover hint applies under the pointer and drives the delayed bubble that shows it.
 * getTooltipForPoint maps a point to an id, text and bounds. While the browser is open it checks
 * only the browser's controls. Otherwise it checks, in order, the header buttons, the knobs with
 * their captions, the velocity curve, the indicator cells and the painted areas.
 * isTooltipSuppressed blocks hints during popups, editing, drags and held buttons. tickTooltip
 * runs once per tick, adds hover time in the editor's tooltip fields, then lays out, shows or
 * hides tooltipBubble once the delay has passed.
 */
#include "editor/PluginEditor.h"

#include "editor/Easing.h"
#include "editor/TooltipText.h"

// Every control and painted region explains itself in the bubble after the
// pointer rests on it for a second.

using namespace vembrik;

namespace
{
    // Pairs a tooltip id with its text. tickTooltip compares the id, not the text, to tell one
    // target from another.
    struct ComponentTip { const char* id; const char* text; };

    // All four browser columns share this text, but each column gets its own id, so moving between
    // columns restarts the delay.
    const juce::String columnTip { "Browse folders and supported audio files.\nDouble-click audio to add it to BIN." };
    // The link indicator cell shows one of these two texts, depending on whether linkSelection is
    // empty.
    const char* const linkTipWithSelection = "Link processing mode.\nClick to cycle ON / OFF.";
    const char* const linkTipWithout = "Link processing mode.\nChoose at least one LINK instance first.";
}

// Fills target with the first region that contains p and returns true. Earlier checks win where
// bounds overlap. On false, target is left untouched.
bool NewProjectAudioProcessorEditor::getTooltipForPoint (juce::Point<int> p, TooltipTarget& target) const
{
    // A hidden component never answers, even when its bounds still contain p.
    auto fromComponent = [&] (const juce::Component& c, const char* id, const juce::String& text)
    {
        if (! c.isVisible() || ! c.getBounds().contains (p))
            return false;
        target = { id, text, c.getBounds() };
        return true;
    };
    auto fromArea = [&] (juce::Rectangle<int> area, const char* id, const juce::String& text)
    {
        if (! area.contains (p))
            return false;
        target = { id, text, area };
        return true;
    };

    // While the browser is open, only its controls can give a tip; the main panel underneath is
    // never consulted.
    if (state.browserOpen)
    {
        const std::pair<const juce::Component*, ComponentTip> browserTips[] = {
            { &browser.backButton,        { "browser.back", "Go back to the previous folder." } },
            { &browser.upButton,          { "browser.up", "Move one folder up." } },
            { &browser.placesButton,      { "browser.places", "Open quick locations and recent sample folders." } },
            { &browser.previewButton,     { "browser.preview", "Toggle auto-preview when selecting audio files." } },
            { &browser.addSelectedButton, { "browser.addSelected", "Add selected audio files from this column to BIN." } },
            { &browser.addAllButton,      { "browser.addAll", "Add all audio files from the current folder to BIN." } },
            { &browser.removeButton,      { "browser.remove", "Remove selected files from BIN." } },
            { &browser.clearButton,       { "browser.clear", "Clear BIN without changing loaded slots until LOAD BIN." } },
            { &browser.loadBinButton,     { "browser.loadBin", "Load BIN into slots and run tag/RMS sorting." } },
            { &browser.cancelButton,      { "browser.cancel", "Close browser without applying BIN changes." } },
            { &browser.pathBar,           { "browser.path", "Current folder path.\nClick to jump to a parent folder." } },
            { &browser.binList,           { "browser.bin", "BIN is the staged sample set.\nLOAD BIN applies sorting to plugin slots." } },
        };
        // The first listed component that contains p wins, so the list order decides overlaps.
        for (const auto& [component, tip] : browserTips)
            if (fromComponent (*component, tip.id, tip.text))
                return true;

        // i indexes this four-entry array, so columnLists must hold no more than four lists.
        const char* const columnIds[] = { "browser.column0", "browser.column1", "browser.column2", "browser.column3" };
        for (size_t i = 0; i < browser.columnLists.size(); ++i)
            if (fromComponent (browser.columnLists[i], columnIds[i], columnTip))
                return true;
        return false;
    }

    if (fromComponent (samplesButton, "button.samples", "Open or close the sample browser.")
        || fromComponent (linkButton, "button.link", "Choose plugin instances to link for bleed control.")
        || fromComponent (uiScaleButton, "button.uiScale", "Change UI scale."))
        return true;

    // Indexed in parallel with knobs and captions: entry i must describe knobs[i].
    const ComponentTip knobTips[] = {
        { "knob.threshold", "Trigger threshold.\nSets the level (threshold) below which the plugin will not trigger from the incoming signal." },
        { "knob.depth", "Detection depth.\nHigher values accept weaker transient detail." },
        { "knob.hold", "Retrigger hold time.\nPrevents repeated triggers after a hit." },
        { "knob.leveling", "Levels triggered sample dynamics.\nClick the knob to show/hide the velocity overlay." },
        { "knob.mix", "Dry/wet blend between input and triggered samples." },
        { "knob.output", "Output gain after sample playback and mix." },
    };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // A hidden knob is skipped together with its caption, even if the caption is visible.
        if (! knobs[i].isVisible())
            continue;
        // A knob answers for its caption too.
        auto region = knobs[i].getBounds();
        const auto caption = captions[i].getBounds();
        // An empty knob falls back to its caption, and an empty caption leaves the knob's bounds
        // as they are. A knob at (10,10,40,40) with a caption at (10,52,40,12) covers
        // (10,10,40,54).
        if (region.isEmpty())
            region = caption;
        else if (! caption.isEmpty())
            region = region.getUnion (caption);
        if (region.contains (p))
        {
            target = { knobTips[i].id, knobTips[i].text, region };
            return true;
        }
    }

    if (fromArea (layout.velocityCurveArea, "velocityCurve", "Velocity response curve.\nDrag up/down to reshape, double-click to reset."))
        return true;

    // The cell hit test takes a float point; the tip is anchored to that cell's rectangle from the
    // layout.
    if (const auto cell = hitTestIndicatorCell (layout, p.toFloat()))
    {
        const auto bounds = layout.cell (*cell);
        switch (*cell)
        {
            case IndicatorCell::rrMode:   target = { "indicator.rrMode", "Round-robin mode.\nClick to cycle CYCLE / RANDOM / NOREP.", bounds }; break;
            case IndicatorCell::rrReset:  target = { "indicator.rrReset", "Round-robin reset behavior.\nClick to choose OFF / HOST / TIMEOUT.", bounds }; break;
            case IndicatorCell::phase:    target = { "indicator.phase", "Sample phase invert.\nClick to toggle polarity.", bounds }; break;
            case IndicatorCell::highPass: target = { "indicator.hpf", "Input high-pass filter.\nDrag horizontally to edit, double-click to reset.", bounds }; break;
            case IndicatorCell::lowPass:  target = { "indicator.lpf", "Input low-pass filter.\nDrag horizontally to edit, double-click to reset.", bounds }; break;
            // Which text appears depends on whether any instance is currently chosen for linking.
            case IndicatorCell::link:     target = { "indicator.linkMode", linkSelection.empty() ? linkTipWithout : linkTipWithSelection, bounds }; break;
            case IndicatorCell::name:     target = { "indicator.name", "Instance display name.\nClick to edit the name shown in LINK menus.", bounds }; break;
            // A hit on the wave cell ends the search with no tip, so the wave tip below is reached
            // only when the hit test yields no cell.
            case IndicatorCell::wave:     return false;
        }
        return true;
    }

    // The || chain tries wave, matrix, meters and logo in that order and stops at the first match.
    return fromArea (layout.cell (IndicatorCell::wave), "wave", "Preview of the loaded sample transient.")
        || fromArea (layout.matrixArea, "matrix",
                     "Sample slot matrix: columns are velocity, rows are variations.\n"
                     "Drop audio files here, click or drag over cells to preview, drag top handles to limit range.\n"
                     "Hold Option and click to clear loaded samples.")
        || fromArea (layout.meterArea, "meters", "Input and output meters with peak hold.")
        || fromArea (layout.logoArea, "logo", "Click the logo to open the plugin information panel.");
}

// True while the info panel, scale popup, link chooser or name editor is open, during any drag,
// while a mouse button is down, or when the pointer is outside the editor's local bounds.
bool NewProjectAudioProcessorEditor::isTooltipSuppressed (juce::Point<int> pointer) const
{
    // Any non-zero filterDragKind counts as a drag, as does the curve flag or either range-handle
    // flag.
    const auto dragging = interaction.filterDragKind != 0 || interaction.curveDragActive
                          || interaction.rangeDragStart || interaction.rangeDragEnd;
    // When simulatedPointer is set, its modifiers replace the real mouse button state.
    return state.infoPanelOpen || scalePopupOpen || state.linkChooserOpen || state.nameEditing || dragging
        || (simulatedPointer ? simulatedPointer->modifiers : juce::ModifierKeys::currentModifiers).isAnyMouseButtonDown()
        || ! getLocalBounds().contains (pointer);
}

// Advances the hint by one tick of tickSeconds. Hover time grows while the pointer rests on an
// unsuppressed target, or moves within the same target id. The bubble is then shown, moved or
// hidden depending on whether the one-second delay has passed.
void NewProjectAudioProcessorEditor::tickTooltip (juce::Point<int> pointer)
{
    const auto suppressed = isTooltipSuppressed (pointer);

    // With the same pointer and suppression state and a target already found, the hit test is
    // skipped and only time is added.
    if (pointer == tooltipPointer && suppressed == tooltipSuppressed && currentTooltip.id.isNotEmpty())
    {
        if (! suppressed)
            tooltipHoverTime += tickSeconds;
    }
    else
    {
        // A change in pointer or suppression reruns the hit test and records the new state for the
        // next tick's comparison.
        tooltipPointer = pointer;
        tooltipSuppressed = suppressed;
        TooltipTarget found;
        if (suppressed || ! getTooltipForPoint (pointer, found))
        {
            // When suppressed or over nothing, the target is forgotten and the delay restarts.
            currentTooltip = {};
            tooltipHoverTime = 0.0f;
        }
        else if (found.id != currentTooltip.id)
        {
            // A different id restarts the delay from zero, even if its text matches the old one.
            currentTooltip = found;
            tooltipHoverTime = 0.0f;
        }
        else
        {
            // Small movements inside one target keep the delay running.
            currentTooltip = found;
            // Replacing currentTooltip keeps its text and bounds current, such as the link cell's
            // text after linkSelection changes.
            tooltipHoverTime += tickSeconds;
        }
    }

    // Due after one second: 60 ticks (the sum of sixty 1/60 steps may fall a hair short).
    const auto due = currentTooltip.id.isNotEmpty() && tooltipHoverTime >= 1.0f - 1.0e-4f;
    // Before the delay ends, the shown text and bounds are cleared. The next due tick therefore
    // counts as a change and lays the bubble out again.
    if (! due)
    {
        shownTooltipText = {};
        shownTooltipBounds = {};
        if (tooltipBubble.isVisible())
        {
            tooltipBubble.setVisible (false);
            tooltipBubble.setText ({});
        }
        return;
    }

    // The bubble is laid out again only when the text or anchor rectangle changed, the bubble is
    // hidden, or its bounds are empty. Otherwise each tick leaves it alone.
    const auto changed = currentTooltip.text != shownTooltipText || currentTooltip.bounds != shownTooltipBounds;
    shownTooltipText = currentTooltip.text;
    shownTooltipBounds = currentTooltip.bounds;
    if (shownTooltipText.isEmpty() || ! (changed || ! tooltipBubble.isVisible() || tooltipBubble.getBounds().isEmpty()))
        return;

    // The wrap width and the bubble position depend on the layout scale and the editor size. The
    // position is also anchored to the target's rectangle.
    const auto font = getTooltipFont (scale());
    const auto lines = wrapTooltipText (shownTooltipText, font, tooltipWrapWidth (layout.scale, getWidth()));
    // If wrapping yields no lines, the bubble is hidden rather than shown empty.
    if (lines.isEmpty())
    {
        tooltipBubble.setVisible (false);
        tooltipBubble.setText ({});
        return;
    }

    const auto bounds = layoutTooltipBubble (lines, font, layout.scale, shownTooltipBounds, getWidth(), getHeight());
    if (bounds != tooltipBubble.getBounds())
        tooltipBubble.setBounds (bounds);
    tooltipBubble.setText (shownTooltipText);
    if (! tooltipBubble.isVisible())
    {
        tooltipBubble.setVisible (true);
        // toFront(false) raises the bubble above its siblings without taking keyboard focus.
        tooltipBubble.toFront (false);
    }
}
