/*
 * Routes mouse presses, drags and releases on the painted parts of the window. mouseDown first
 * lets an open overlay take the press. Otherwise it hit-tests targets in priority order, and a
 * drag starts by recording its start value and pointer position in interaction. mouseDrag reads
 * those interaction fields to find the one live drag, and mouseUp ends whichever gesture a press
 * opened and clears the drag flags. Parameters are read and written through connection.
 * state.matrixRange is recomputed from the two range parameters before each use, so it follows
 * changes made elsewhere.
 */
#include "editor/PluginEditor.h"

#include "core/EditorConnection.h"
#include "engine/ParameterTable.h"

// Presses, drags and releases on the painted parts of the window: the logo,
// the indicator cells, the curve panel and the sample matrix. Every parameter
// change is wrapped in a gesture so the host records it.

using namespace vembrik;

void NewProjectAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // Positions are made relative to the editor so they can be compared with the layout
    // rectangles, whichever child received the press.
    const auto e = event.getEventRelativeTo (this);
    const auto p = e.position;

    // A press outside both the name editor and the name cell finishes a running name edit, and the
    // press is still handled below.
    if (state.nameEditing && ! instanceNameEditor.getBounds().contains (p.toInt())
        && ! layout.cell (IndicatorCell::name).contains (p.toInt()))
        commitInstanceNameEdit();

    // While the link chooser is open, a press is never passed on. It closes the chooser only when
    // it lands outside both the link button and the chooser area.
    if (state.linkChooserOpen)
    {
        if (! linkButton.getBounds().contains (p.toInt()) && ! state.linkChooserArea.contains (p.toInt()))
            closeLinkChooser();
        return;
    }

    // While the scale popup is open, presses are ignored here.
    if (scalePopupOpen)
        return;

    if (state.browserOpen)
    {
        if (! state.browserArea.contains (p.toInt()))
            closeSampleBrowser();
        return;
    }

    // Any press closes the info panel, including one on the logo, so the logo toggles the panel.
    if (state.infoPanelOpen)
    {
        setInfoPanelOpen (false);
        return;
    }

    if (logoDrawable != nullptr && layout.logoArea.contains (p.toInt()))
    {
        if (state.linkChooserOpen)
            closeLinkChooser();
        setInfoPanelOpen (true);
        return;
    }

    // Indicator cells are tested before the curve panel and the matrix.
    if (const auto cell = hitTestIndicatorCell (layout, p))
    {
        pressIndicatorCell (*cell, e);
        repaint (layout.indicatorArea);
        return;
    }

    if (layout.velocityCurveArea.contains (p.toInt()))
    {
        pressCurvePanel (e);
        return;
    }

    // An Alt press anywhere in the matrix clears every sample layer. It is tested before the range
    // handles, so Alt on a handle clears instead of dragging.
    if (layout.matrixArea.contains (p.toInt()) && e.mods.isAltDown())
    {
        clearAllSamples();
        return;
    }

    const auto shape = connection.getSampleMappingShape();
    // shape.first is the velocity column count. A hit yields true for the start handle and false
    // for the end handle, which selects both the drag flag and the gesture's parameter.
    if (const auto startHandle = hitTestMatrixRangeHandle (layout.matrixArea, layout.scale, p, shape.first,
                                                           state.matrixRange.start, state.matrixRange.end))
    {
        interaction.rangeDragStart = *startHandle;
        interaction.rangeDragEnd = ! *startHandle;
        connection.beginGesture (*startHandle ? ParameterIds::velocityRangeStart : ParameterIds::velocityRangeEnd);
        // The handle snaps to the press position at once, so a press without any drag still moves
        // it.
        updateMatrixRangeHandleDrag (p.x);
        repaint (layout.matrixArea);
        return;
    }

    // force is true so a press replays the cell even if it was the last one previewed.
    if (hitTestMatrixCell (layout.matrixArea, layout.scale, p))
        previewMatrixCellAt (p, true);
}

void NewProjectAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    const auto p = e.position;

    // filterDragKind is 0 with no filter drag, 1 for the high-pass cell and 2 for the low-pass
    // cell, as pressIndicatorCell sets it.
    if (interaction.filterDragKind != 0)
    {
        const auto cell = layout.cell (interaction.filterDragKind == 1 ? IndicatorCell::highPass : IndicatorCell::lowPass);
        // The cell's width less its margins sweeps the whole range.
        const auto span = (float) cell.getWidth() - layout.scale (16);
        // Example at scale 1: a cell 216 pixels wide gives a span of 200, so moving 50 pixels
        // right adds 0.25 to the start value. Spans under 2 pixels divide by 1 instead.
        const auto v = juce::jlimit (0.0f, 1.0f, interaction.filterDragStartValue
                                                     + (p.x - interaction.dragStartX) / (span >= 2.0f ? span : 1.0f));
        connection.setNormalisedValue (interaction.filterDragKind == 1 ? ParameterIds::inputHPF : ParameterIds::inputLPF, v);
        repaint (layout.indicatorArea);
        return;
    }

    if (interaction.curveDragActive)
    {
        if (! layout.velocityCurveArea.isEmpty())
        {
            // Dragging up by the panel's height adds 2.
            const auto v = juce::jlimit (-1.0f, 1.0f, interaction.curveDragStartValue
                                                          + (interaction.dragStartY - p.y) / (float) layout.velocityCurveArea.getHeight() * 2.0f);
            connection.setPlainValue (ParameterIds::velocityCurve, v);
        }
        return;
    }

    if (interaction.rangeDragStart || interaction.rangeDragEnd)
    {
        updateMatrixRangeHandleDrag (p.x);
        repaint (layout.matrixArea);
        return;
    }

    // With no drag running, a held left button sweeps across the matrix. force is false, so the
    // cell already previewed is not requested again.
    if (e.mods.isLeftButtonDown())
        previewMatrixCellAt (p, false);
}

void NewProjectAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    // Each branch ends the gesture its press opened. A double press on a filter or the curve
    // leaves these flags clear, so nothing is ended for it.
    if (interaction.filterDragKind != 0)
    {
        connection.endGesture (interaction.filterDragKind == 1 ? ParameterIds::inputHPF : ParameterIds::inputLPF);
        interaction.filterDragKind = 0;
    }
    if (interaction.curveDragActive)
    {
        connection.endGesture (ParameterIds::velocityCurve);
        interaction.curveDragActive = false;
    }
    if (interaction.rangeDragStart || interaction.rangeDragEnd)
    {
        connection.endGesture (interaction.rangeDragStart ? ParameterIds::velocityRangeStart : ParameterIds::velocityRangeEnd);
        interaction.rangeDragStart = interaction.rangeDragEnd = false;
        repaint (layout.matrixArea);
    }
    // Clearing the last previewed cell lets the next press or sweep replay the same cell.
    interaction.lastPreviewedCell = { -1, -1 };
}

void NewProjectAudioProcessorEditor::pressIndicatorCell (IndicatorCell cell, const juce::MouseEvent& e)
{
    switch (cell)
    {
        case IndicatorCell::highPass:
        case IndicatorCell::lowPass:
        {
            const auto* id = cell == IndicatorCell::highPass ? ParameterIds::inputHPF : ParameterIds::inputLPF;
            if (e.getNumberOfClicks() >= 2)
            {
                // A double press restores the default cutoff.
                interaction.filterDragKind = 0;
                // Writes made outside a drag pass true as the third argument: here, for the phase
                // cell and in cycleChoiceParameter. Writes during drags run inside an open gesture
                // instead.
                connection.setPlainValue (id, parameterDefault (id), true);
                return;
            }
            interaction.filterDragKind = cell == IndicatorCell::highPass ? 1 : 2;
            connection.beginGesture (id);
            // The drag is measured from a start value clamped to 0…1.
            interaction.filterDragStartValue = juce::jlimit (0.0f, 1.0f, connection.getNormalisedValue (id));
            interaction.dragStartX = e.position.x;
            interaction.dragStartY = e.position.y;
            return;
        }
        case IndicatorCell::rrMode:   cycleChoiceParameter (ParameterIds::rrMode); return;
        case IndicatorCell::rrReset:  cycleChoiceParameter (ParameterIds::rrReset); return;
        case IndicatorCell::phase:
            // A value of 0.5 or more counts as on and becomes 0; anything lower becomes 1.
            connection.setPlainValue (ParameterIds::phaseInvert,
                                      connection.getPlainValue (ParameterIds::phaseInvert) >= 0.5f ? 0.0f : 1.0f, true);
            return;
        case IndicatorCell::link:
            // Link state is refreshed first so linkSelection is current. With nothing selected,
            // the mode is forced off instead of cycled.
            refreshInstanceLinkButtonState();
            if (! linkSelection.empty())
                cycleChoiceParameter (ParameterIds::instanceLinkMode);
            else
                forceInstanceLinkModeOff();
            return;
        case IndicatorCell::name:     beginInstanceNameEdit(); return;
        // The wave cell has no press action.
        case IndicatorCell::wave:     return;
    }
}

void NewProjectAudioProcessorEditor::pressCurvePanel (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() >= 2)
    {
        // The first click of a double press opened a curve gesture. It is ended here before
        // velocityCurve is reset to 0.
        if (interaction.curveDragActive)
        {
            connection.endGesture (ParameterIds::velocityCurve);
            interaction.curveDragActive = false;
        }
        connection.setPlainValue (ParameterIds::velocityCurve, 0.0f, true);
        repaint (grownForGlow (layout.velocityCurveArea));
        // The matrix is repainted as well, just as tickMatrixState does when the curve changes.
        repaint (layout.matrixArea);
        return;
    }

    interaction.curveDragActive = true;
    connection.beginGesture (ParameterIds::velocityCurve);
    interaction.curveDragStartValue = juce::jlimit (-1.0f, 1.0f, connection.getPlainValue (ParameterIds::velocityCurve));
    interaction.dragStartX = e.position.x;
    interaction.dragStartY = e.position.y;
}

void NewProjectAudioProcessorEditor::clearAllSamples()
{
    connection.clearSampleLayers();
    emptyBin();
    repaint (layout.matrixArea);
}

void NewProjectAudioProcessorEditor::ensureMatrixRangeVisibleColumns (int visibleColumns)
{
    // Builds the visible range from the two range parameters for the given column count.
    state.matrixRange = visibleRangeFor (visibleColumns, connection.getPlainValue (ParameterIds::velocityRangeStart),
                                         connection.getPlainValue (ParameterIds::velocityRangeEnd));
}

void NewProjectAudioProcessorEditor::updateMatrixRangeHandleDrag (float x)
{
    const auto cols = connection.getSampleMappingShape().first;
    // With no velocity columns there is nothing to drag, and nothing is written.
    if (cols < 1)
        return;

    // Only the first matrixColumns columns are shown, so snapping and the stored fractions use the
    // visible count.
    const auto visible = std::min (cols, matrixColumns);
    ensureMatrixRangeVisibleColumns (visible);
    const auto boundary = nearestBoundary (MatrixGeometry::of (layout.matrixArea, layout.scale), visible, x);
    auto& range = state.matrixRange;

    // The handles snap to column boundaries and never cross.
    if (interaction.rangeDragStart)
    {
        // Start stays at least one column before end, and with end at 0 or 1 it can only be 0.
        // Example: with visible 8, end 5 and boundary 7, start becomes 4 and is stored as 4/8 =
        // 0.5.
        range.start = range.end < 2 ? 0 : juce::jlimit (0, range.end - 1, boundary);
        connection.setPlainValue (ParameterIds::velocityRangeStart, (float) range.start / (float) visible);
    }
    else
    {
        // End must lie past start and no further than visible. Example: with visible 8, start 3
        // and boundary 2, end becomes 4 and is stored as 0.5.
        range.end = boundary > range.start ? std::min (boundary, visible) : range.start + 1;
        connection.setPlainValue (ParameterIds::velocityRangeEnd, (float) range.end / (float) visible);
    }
}

bool NewProjectAudioProcessorEditor::previewMatrixCellAt (juce::Point<float> p, bool force)
{
    const auto hit = hitTestMatrixCell (layout.matrixArea, layout.scale, p);
    const auto cols = connection.getSampleMappingShape().first;
    const auto visible = std::min (cols, matrixColumns);
    ensureMatrixRangeVisibleColumns (visible);

    // A cell plays only inside the visible rows and columns and the selected range, with its row
    // below the variation count of its column's bin. cols > 0 is tested before displayColumnToBin
    // is reached.
    const auto playable = hit.has_value() && cols > 0 && hit->column < visible && hit->row < matrixRows
                          && hit->column >= state.matrixRange.start && hit->column < state.matrixRange.end
                          && hit->row < connection.getSampleVariationCount (displayColumnToBin (hit->column, cols));
    if (! playable)
    {
        // A miss clears the last cell, so re-entering that cell previews it again.
        interaction.lastPreviewedCell = { -1, -1 };
        return false;
    }

    const std::pair<int, int> cell { hit->column, hit->row };
    if (! force && cell == interaction.lastPreviewedCell)
        return true;

    connection.requestCellPreview (displayColumnToBin (hit->column, cols), hit->row);
    interaction.lastPreviewedCell = cell;
    // The flash starts at full strength; tickMatrixState decays it each tick.
    state.flashes.cell[(size_t) hit->row][(size_t) hit->column] = 1.0f;
    repaint (layout.matrixArea);
    return true;
}

void NewProjectAudioProcessorEditor::cycleChoiceParameter (const char* id)
{
    // Comparing as juce::String checks the text of id, not the pointer.
    const auto isLinkMode = juce::String (id) == ParameterIds::instanceLinkMode;
    if (isLinkMode && linkSelection.empty())
    {
        forceInstanceLinkModeOff();
        repaint (layout.indicatorArea);
        return;
    }

    const auto choices = connection.getChoiceCount (id);
    if (choices <= 0)
        return;
    // The plain value is rounded to an index and advanced with wrap-around. Example with 3
    // choices: plain 2 gives next 0, written as normalised 0; plain 0 gives 1, written as 1/2 =
    // 0.5.
    const auto next = choices < 2 ? 0 : (roundToEven (connection.getPlainValue (id)) + 1) % choices;
    connection.setNormalisedValue (id, choices < 2 ? 0.0f : (float) next / (float) (choices - 1), true);

    // Linking runs while the mode is "Hard".
    if (isLinkMode)
        connection.setPlainValue (ParameterIds::instanceLinkEnable, next == 0 ? 1.0f : 0.0f, true);
}
