#pragma once

#include "editor/EditorLayout.h"
#include "editor/EditorState.h"
#include "editor/MatrixGeometry.h"

namespace vembrik
{

// What the upper row of the black panel shows of the processor, gathered
// once per paint.
struct MatrixPanelValues
{
    int velocityColumns = 0;                              // cols of the loaded set
    std::array<int, matrixColumns> displayVariations {};  // variations of bin(j) for each display column
    float velocityCurve = 0.0f;

    int rrMode = 0, rrReset = 1;
    bool phaseInvert = false;
    bool linkOn = false;                                  // "Hard" with a non-empty selection
    float highPassHz = 58.0f, lowPassHz = 20000.0f;
    float highPassNormalised = 0.0f, lowPassNormalised = 1.0f;
    juce::String instanceName;
};

// The velocity response as the curve panel draws it and the cells are shaded:
// straight at 0, u^p below, 1 − (1 − u)^p above, p = 1 + 4|curve|.
float velocityCurveShape (float u, float curve) noexcept;

// The value an indicator cell shows ("CYCLE", "58Hz", the instance name…).
juce::String indicatorValueText (IndicatorCell cell, const MatrixPanelValues& values, bool nameEditing);

void drawSampleMatrix (juce::Graphics&, const EditorLayout&, const EditorState&, const MatrixPanelValues&);
void drawVelocityCurvePanel (juce::Graphics&, juce::Rectangle<int> area, UiScale, float curve);
void drawStatusIndicators (juce::Graphics&, const EditorLayout&, const EditorState&, const MatrixPanelValues&);

} // namespace vembrik
