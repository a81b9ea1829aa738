#pragma once

#include "editor/EditorScale.h"

#include <array>
#include <optional>

namespace vembrik
{

// The eight status indicator cells in the 4 x 2 grid, by what they show.
enum class IndicatorCell
{
    rrMode, rrReset, phase, link, name, highPass, lowPass, wave
};

inline constexpr int indicatorCellCount = 8;
inline constexpr int knobCount = 6;

// Grid column and row (0 top) of each indicator cell.
struct GridPosition { int column, row; };
GridPosition gridPositionOf (IndicatorCell cell) noexcept;

// Every region of the window at one scale. Painting, hit testing, tooltips
// and the child components' bounds all read these, so they always agree.
struct EditorLayout
{
    UiScale scale;
    int width = 0, height = 0;

    juce::Rectangle<int> matrixArea, velocityCurveArea, indicatorArea;
    std::array<juce::Rectangle<int>, indicatorCellCount> indicatorCells;   // by IndicatorCell
    juce::Rectangle<int> samplesButton, linkButton;
    juce::Rectangle<int> scopeArea, panelArea, infoPanelArea;
    std::array<juce::Rectangle<int>, knobCount> knobs, captions;
    juce::Rectangle<int> meterArea, uiScaleButton, nameEditor, logoArea;

    // Width of the sample matrix inside `matrixArea`, in fractional pixels.
    float matrixWidth = 0.0f;

    juce::Rectangle<int> cell (IndicatorCell c) const noexcept { return indicatorCells[(size_t) c]; }
    juce::Rectangle<int> bounds() const noexcept               { return { 0, 0, width, height }; }
};

EditorLayout computeEditorLayout (int preset);

// The logo's box at 100 %: its top-left corner is also the SAMPLES button's
// right margin.
inline const juce::Rectangle<int> logoBoxAt100 { 38, 17, 130, 38 };

} // namespace vembrik

namespace vembrik
{

// The clickable indicator cell under a point, tested in the order rrMode,
// rrReset, phase, link, name, high-pass, low-pass; the wave cell is not
// clickable and never found here.
std::optional<IndicatorCell> hitTestIndicatorCell (const EditorLayout& layout, juce::Point<float> p) noexcept;

} // namespace vembrik
