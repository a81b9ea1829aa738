#pragma once

#include "editor/EditorScale.h"

#include <optional>

namespace vembrik
{

inline constexpr int matrixColumns = 12;   // display columns
inline constexpr int matrixRows = 5;       // variation rows that fit

// The sample matrix inside `matrixArea`: painting, hit testing and the
// refresh timer all compute it here.
struct MatrixGeometry
{
    float gap = 0, cellWidth = 0, cellHeight = 0, width = 0, innerHeight = 0;
    float left = 0, top = 0;     // lx, ty: the matrix box's top-left corner
    float lineWidth = 1;         // L

    static MatrixGeometry of (juce::Rectangle<int> matrixArea, UiScale scale) noexcept;

    juce::Rectangle<float> cell (int row, int column) const noexcept;
    float boundaryX (int boundary) const noexcept;          // 0…12: the edges handles snap to
    float rangeBarY() const noexcept;                       // the range bar's line, just above row 0
    float bottom() const noexcept;                          // bottom edge of the last row
};

struct MatrixCellHit { int column, row; };

// The cell under a point; nothing in the gaps or outside the matrix box.
std::optional<MatrixCellHit> hitTestMatrixCell (juce::Rectangle<int> matrixArea, UiScale scale,
                                                juce::Point<float> p) noexcept;

// Which range handle a point means (true for the start handle), or nothing
// outside the handle band above the visible columns.
std::optional<bool> hitTestMatrixRangeHandle (juce::Rectangle<int> matrixArea, UiScale scale, juce::Point<float> p,
                                              int velocityColumns, int rangeStart, int rangeEnd) noexcept;

// The velocity bin a display column shows: with fewer than 12 bins one bin per
// column; with 12 or more the columns sample the bins evenly.
int displayColumnToBin (int column, int velocityColumns) noexcept;

// The visible velocity range [start, end) in display columns for V visible
// columns, from the two range parameters; always at least one column.
struct VisibleRange { int start = 0, end = matrixColumns; };
VisibleRange visibleRangeFor (int visibleColumns, float rangeStartValue, float rangeEndValue) noexcept;

// Index of the column boundary 0…V nearest to x (the first on a tie).
int nearestBoundary (const MatrixGeometry& g, int visibleColumns, float x) noexcept;

} // namespace vembrik
