/*
 * Works out the pixel layout of the sample matrix from its panel rectangle and UI scale, and
 * answers the questions painting and mouse handling ask of it: which cell or range handle is under
 * a point, which velocity bin a display column shows, which columns a range covers, and which
 * column edge is nearest to an x. Each hit test rebuilds the geometry from the area and scale it
 * is given, so it matches the painted matrix only when given the same ones.
 */
#include "editor/MatrixGeometry.h"

#include <cmath>

namespace vembrik
{

MatrixGeometry MatrixGeometry::of (juce::Rectangle<int> area, UiScale sc) noexcept
{
    MatrixGeometry g;
    g.gap = sc (2);
    g.innerHeight = std::max ((float) area.getHeight() - sc (8), 0.0f);
    // Five rows share the inner height after six gaps. Example: inner height 100, gap 2 gives (100
    // − 12) / 5 = 17.6 per cell, a width of 28.512 and a total width of 12 × 30.512 + 2 = 368.144.
    g.cellHeight = std::max ((g.innerHeight - 6.0f * g.gap) / 5.0f, 1.0f);
    g.cellWidth = 1.62f * g.cellHeight;
    g.width = 12.0f * (g.gap + g.cellWidth) + g.gap;

    // Too wide for the window: narrower cells, same height.
    const auto available = std::max ((float) area.getWidth() - sc (6), 1.0f);
    if (g.width > available)
    {
        // Twelve cells and thirteen gaps are fitted into the space left, never narrower than one
        // pixel.
        g.cellWidth = std::max ((available - 13.0f * g.gap) / 12.0f, 1.0f);
        g.width = 12.0f * (g.gap + g.cellWidth) + g.gap;
    }

    // These offsets match the margins subtracted above, so the box stays inside the area.
    g.left = (float) area.getX() + sc (6);
    g.top = (float) area.getY() + sc (4);
    g.lineWidth = (float) sc.lineWidth();
    return g;
}

juce::Rectangle<float> MatrixGeometry::cell (int row, int column) const noexcept
{
    return { left + gap + (float) column * (gap + cellWidth), top + gap + (float) row * (gap + cellHeight),
             cellWidth, cellHeight };
}

float MatrixGeometry::boundaryX (int b) const noexcept  { return left + gap + (float) b * (gap + cellWidth); }
float MatrixGeometry::rangeBarY() const noexcept        { return std::round (top) - lineWidth / 2.0f; }
float MatrixGeometry::bottom() const noexcept           { return top + gap + 4.0f * (gap + cellHeight) + cellHeight; }

std::optional<MatrixCellHit> hitTestMatrixCell (juce::Rectangle<int> area, UiScale sc, juce::Point<float> p) noexcept
{
    if (! area.contains ((int) p.x, (int) p.y))
        return {};

    const auto g = MatrixGeometry::of (area, sc);
    if (p.x < g.left || p.x >= g.left + g.width || p.y < g.top || p.y >= g.top + g.innerHeight)
        return {};

    const auto a = p.x - (g.left + g.gap);
    const auto b = p.y - (g.top + g.gap);
    // The pitch is one gap plus one cell. A point in the leading gap floors to −1 and is rejected
    // below.
    const auto column = (int) std::floor (a / (g.gap + g.cellWidth));
    const auto row = (int) std::floor (b / (g.gap + g.cellHeight));
    if (column < 0 || row < 0 || column >= matrixColumns || row >= matrixRows)
        return {};

    const auto ra = a - (float) column * (g.gap + g.cellWidth);
    const auto rb = b - (float) row * (g.gap + g.cellHeight);
    // A remainder past the cell's size lies in the gap that follows the cell.
    if (ra < 0.0f || ra > g.cellWidth || rb < 0.0f || rb > g.cellHeight)
        return {};   // in a gap

    return MatrixCellHit { column, row };
}

std::optional<bool> hitTestMatrixRangeHandle (juce::Rectangle<int> area, UiScale sc, juce::Point<float> p,
                                              int velocityColumns, int rangeStart, int rangeEnd) noexcept
{
    if (! area.contains ((int) p.x, (int) p.y) || velocityColumns < 1)
        return {};

    const auto g = MatrixGeometry::of (area, sc);
    const auto visible = std::min (velocityColumns, matrixColumns);
    const auto y = g.rangeBarY();
    // The handle band is ±5 scaled pixels around the range bar and runs 6 scaled pixels past the
    // outer visible boundaries.
    if (p.x < g.boundaryX (0) - sc (6) || p.x > g.boundaryX (visible) + sc (6)
        || p.y < y - sc (5) || p.y > y + sc (5))
        return {};

    // A tie goes to the start handle. Example: start edge at 100, end edge at 140, and x = 120
    // returns true.
    return std::abs (p.x - g.boundaryX (rangeStart)) <= std::abs (p.x - g.boundaryX (rangeEnd));
}

int displayColumnToBin (int column, int cols) noexcept
{
    if (cols <= 1)
        return 0;
    // With fewer than 12 bins the divisor equals cols − 1, so column j maps to bin j.
    const auto d = cols < matrixColumns ? cols - 1 : matrixColumns - 1;
    // Example: 24 bins, column 5 gives 5 / 11 × 23 ≈ 10.45, which rounds to bin 10, and column 11
    // gives bin 23.
    return std::clamp (roundToEven ((double) column / d * (cols - 1)), 0, cols - 1);
}

VisibleRange visibleRangeFor (int visible, float a, float b) noexcept
{
    if (visible < 1)
        return {};

    a = std::clamp (a, 0.0f, 1.0f);
    b = std::clamp (b, 0.0f, 1.0f);
    VisibleRange r;
    // Example: 8 visible columns, a = 0.3 gives 2.4, so start is 2. With b = 0.3 the end is also
    // 2, which is not past the start, so it becomes 3.
    r.start = std::clamp (roundToEven ((double) a * visible), 0, visible - 1);
    const auto end = roundToEven ((double) b * visible);
    r.end = end > r.start ? std::min (end, visible) : r.start + 1;
    return r;
}

int nearestBoundary (const MatrixGeometry& g, int visible, float x) noexcept
{
    int best = 0;
    // The strict comparison keeps the lower boundary when two are equally near.
    for (int b = 1; b <= visible; ++b)
        if (std::abs (x - g.boundaryX (b)) < std::abs (x - g.boundaryX (best)))
            best = b;
    return best;
}

} // namespace vembrik
