/*
 * Runs the editor's periodic tick. A change to the shared scale preset resizes the window and ends
 * that tick. Otherwise the tick polls the processor through connection, eases the animation
 * amounts and repaints only what changed. The steps depend on their order: drainAnalysisFeed sets
 * cellHitThisTick for tickMatrixState to consume, and followPointer sets rangeHandleHovered before
 * tickAnimations eases toward it. Pointer position and modifiers come from simulatedPointer when
 * it is set, otherwise from the real mouse.
 */
#include "editor/PluginEditor.h"

#include "core/EditorConnection.h"
#include "engine/ParameterTable.h"
#include "editor/Easing.h"

// The window follows the processor and the pointer once per 16 ms tick and
// repaints only the regions that changed.
void NewProjectAudioProcessorEditor::timerCallback()
{
    // After a resize the remaining steps wait for the next tick, which runs with the new layout.
    if (followSharedScalePreset())
        return;

    refreshInstanceLinkButtonState();
    if (state.linkChooserOpen)
        updateInstanceLinkOverlayBounds();
    tickMeters();
    tickTooltip (pointerPosition());
    followPointer();
    drainAnalysisFeed();
    tickMatrixState();
    copyTransientPreview();
    tickAnimations();
}

bool NewProjectAudioProcessorEditor::followSharedScalePreset()
{
    // limitPreset maps any shared value into 0…2, so 5 becomes 2 and -1 becomes 0.
    const auto preset = vembrik::UiScale::limitPreset (connection.getSharedUiScalePreset());
    if (preset == appliedScalePreset)
        return false;

    // Same top-left corner, new size; resized() lays everything out again
    // and the scope starts empty at its new width.
    appliedScalePreset = preset;
    const auto next = vembrik::UiScale::forPreset (preset);
    setSize (next.windowWidth(), next.windowHeight());
    return true;
}

void NewProjectAudioProcessorEditor::tickMeters()
{
    const auto peaks = connection.getBlockPeaks();
    auto repaintMeters = false;
    // |= runs both meter ticks every call, where || could skip the output meter once the input
    // meter reported a change.
    repaintMeters |= vembrik::tickMeter (state.meters[0], peaks.input);
    repaintMeters |= vembrik::tickMeter (state.meters[1], peaks.output);
    if (repaintMeters)
        repaint (layout.meterArea);
}

void NewProjectAudioProcessorEditor::followPointer()
{
    const auto pointer = pointerPosition().toFloat();

    // The clear frame follows the Option key without the mouse moving.
    const auto clearMode = layout.matrixArea.contains (pointer.toInt())
                           && modifiersNow().isAltDown();
    // The frame is repainted only when its state flips, not on every tick.
    if (clearMode != state.clearModeHighlight)
    {
        state.clearModeHighlight = clearMode;
        repaint (layout.matrixArea);
    }

    // The cached shape is used once known; connection is asked only while the cache has no
    // columns.
    const auto cols = cachedMappingShape.first > 0 ? cachedMappingShape.first : connection.getSampleMappingShape().first;
    // Hover stays true for a whole range drag, even after the pointer leaves the handle.
    rangeHandleHovered = interaction.rangeDragStart || interaction.rangeDragEnd
                         || (cols > 0 && vembrik::hitTestMatrixRangeHandle (layout.matrixArea, layout.scale, pointer, cols,
                                                                             state.matrixRange.start, state.matrixRange.end).has_value());
}

void NewProjectAudioProcessorEditor::drainAnalysisFeed()
{
    const auto shape = connection.getSampleMappingShape();
    // At most feedRecords.size() records are read into the preallocated buffer. A count of zero or
    // less leaves the scope and the matrix untouched.
    const auto count = connection.drainAnalysis (feedRecords.data(), (int) feedRecords.size());
    if (count <= 0)
        return;

    state.scope.ensureColumns (layout.scopeArea.getWidth());
    const auto cols = shape.first;
    // The range is rebuilt before flashHit, which takes it as an argument.
    ensureMatrixRangeVisibleColumns (std::min (cols, vembrik::matrixColumns));

    for (int i = 0; i < count; ++i)
    {
        const auto& record = feedRecords[(size_t) i];
        state.scope.addRecord (record);
        if (record.voiceStarted != 0)
        {
            state.flashes.flashHit (record.hitColumn, record.hitRow, cols, state.matrixRange);
            cellHitThisTick = true;
        }
    }
    repaint (layout.scopeArea);
}

void NewProjectAudioProcessorEditor::tickMatrixState()
{
    const auto shape = connection.getSampleMappingShape();
    if (shape != cachedMappingShape)
    {
        cachedMappingShape = shape;
        repaint (layout.matrixArea);
    }

    const auto curve = juce::jlimit (-1.0f, 1.0f, connection.getPlainValue (vembrik::ParameterIds::velocityCurve));
    if (std::abs (curve - cachedCurveValue) > 0.001f)
    {
        cachedCurveValue = curve;
        repaint (grownForGlow (layout.velocityCurveArea));
        repaint (layout.matrixArea);
    }

    // decay() runs on every tick, before the || is evaluated, so flashes keep fading even on a
    // tick with a hit. Hits also repaint the indicator area.
    if (state.flashes.decay() || cellHitThisTick)
    {
        repaint (layout.matrixArea);
        repaint (layout.indicatorArea);
    }
    // Cleared so each hit triggers one repaint.
    cellHitThisTick = false;
}

void NewProjectAudioProcessorEditor::copyTransientPreview()
{
    const auto count = connection.copyTransientPreview (state.transientPreview.data(), (int) state.transientPreview.size());
    // Only a change in count triggers a repaint of the wave cell.
    if (count != state.transientPreviewCount)
    {
        state.transientPreviewCount = count;
        repaint (layout.cell (vembrik::IndicatorCell::wave));
    }
}

void NewProjectAudioProcessorEditor::tickAnimations()
{
    using vembrik::easeTowards;

    for (auto& knob : knobs)
    {
        const auto over = simulatedPointer ? knob.getBounds().contains (simulatedPointer->position) : knob.isMouseOverOrDragging();
        // Hover is suppressed while the scale popup is open.
        const auto hovered = over && ! scalePopupOpen;
        if (easeTowards (knob.hoverAmount, hovered ? 1.0f : 0.0f, 0.12f, 0.06f))
            repaint (grownForGlow (knob.getBounds()));
    }

    if (easeTowards (state.rangeHandleEmphasis, rangeHandleHovered ? 1.0f : 0.0f, 0.12f, 0.06f))
        repaint (layout.matrixArea);

    for (auto& knob : knobs)
        if (easeTowards (knob.overlayAmount, velocityOverlayKnob == &knob ? 1.0f : 0.0f, 0.18f, 0.18f))
            repaint (grownForGlow (knob.getBounds()));

    if (easeTowards (state.velocityOverlayAmount, velocityOverlayKnob != nullptr ? 1.0f : 0.0f, 0.14f, 0.14f))
        repaint (layout.scopeArea);

    if (easeTowards (state.infoPanelAmount, state.infoPanelOpen ? 1.0f : 0.0f, 0.12f, 0.2f))
        repaint (layout.panelArea);

    if (easeTowards (state.browserAmount, state.browserOpen ? 1.0f : 0.0f, 0.12f, 0.2f))
        repaint (layout.panelArea);
    // Browser components hide as soon as the browser closes, while its backdrop keeps fading
    // through browserAmount.
    const auto browserVisible = state.browserOpen && state.browserAmount > 0.01f;
    for (auto* c : browser.all())
    {
        c->setVisible (browserVisible);
        c->setAlpha (state.browserAmount);
    }
    // Called on every tick, not only when the fade ends.
    browserController.releaseListingsAfterFade();

    linkChooserList.setVisible (state.linkChooserOpen);
}

juce::Point<int> NewProjectAudioProcessorEditor::pointerPosition() const
{
    return simulatedPointer ? simulatedPointer->position : getMouseXYRelative();
}

juce::ModifierKeys NewProjectAudioProcessorEditor::modifiersNow() const
{
    // A real-time query, so the clear frame follows the Option key without
    // the mouse moving.
    return simulatedPointer ? simulatedPointer->modifiers : juce::ModifierKeys::getCurrentModifiersRealtime();
}
