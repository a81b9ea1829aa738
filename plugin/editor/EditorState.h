#pragma once

#include "editor/MatrixFlashes.h"
#include "editor/MeterBallistics.h"
#include "editor/ScopeEnvelope.h"
#include "editor/ScopeHistory.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vembrik
{

inline constexpr int transientPreviewPoints = 256;

// What the window shows besides the processor's parameters: kept by the
// refresh timer and the mouse handling, read by painting.
struct EditorState
{
    bool infoPanelOpen = false;
    float infoPanelAmount = 0.0f;
    bool browserOpen = false;
    float browserAmount = 0.0f;
    bool browserDragOver = false;
    bool linkChooserOpen = false;
    bool nameEditing = false;

    float velocityOverlayAmount = 0.0f;
    float rangeHandleEmphasis = 0.0f;
    bool matrixDropHighlight = false;
    bool clearModeHighlight = false;

    ScopeHistory scope;
    ScopeEnvelopeImage scopeEnvelope;      // painting's kept pixels of the scope
    std::array<MeterState, 2> meters;     // input, output
    MatrixFlashes flashes;
    VisibleRange matrixRange;

    std::array<float, transientPreviewPoints> transientPreview {};
    int transientPreviewCount = 0;

    // Overlay rectangles that the browser and the link chooser lay out.
    juce::Rectangle<int> browserArea, binFrameArea, linkChooserArea;
};

} // namespace vembrik
