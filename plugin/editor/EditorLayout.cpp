/*
 * Computes every rectangle of the window for one scale preset, deriving each region from ones laid
 * out before it. computeEditorLayout fills the upper row first (matrix, velocity curve, indicator
 * grid, header buttons), then the scope and panel below the matrix, the info panel inside them,
 * the knob row and meter, the scale grip, the name editor and the logo. That order matters because
 * later regions read earlier ones. gridPositionOf maps each indicator cell to its slot in the
 * grid, and hitTestIndicatorCell finds the clickable cell under a point in a finished layout.
 */
#include "editor/EditorLayout.h"

#include "editor/MatrixGeometry.h"

namespace vembrik
{

GridPosition gridPositionOf (IndicatorCell cell) noexcept
{
    // The enum's declaration order is not the grid order, so slots come from this table rather
    // than from the enum value.
    switch (cell)
    {
        case IndicatorCell::rrMode:   return { 0, 0 };
        case IndicatorCell::rrReset:  return { 1, 0 };
        case IndicatorCell::highPass: return { 0, 1 };
        case IndicatorCell::lowPass:  return { 1, 1 };
        case IndicatorCell::phase:    return { 2, 0 };
        case IndicatorCell::wave:     return { 2, 1 };
        case IndicatorCell::link:     return { 3, 0 };
        case IndicatorCell::name:     return { 3, 1 };
    }
    // Reached only for a value outside the enum, which falls back to the top-left slot.
    return { 0, 0 };
}

namespace
{
    void layOutUpperRow (EditorLayout& l)
    {
        const auto& sc = l.scale;
        const auto W = l.width;

        l.matrixArea = { 0, sc.px (70), W, sc.px (66) };
        // The matrix's own width, from MatrixGeometry, fixes where the velocity curve starts.
        l.matrixWidth = MatrixGeometry::of (l.matrixArea, sc).width;

        // The curve starts 5 scaled pixels past the matrix's right edge, taken as 6 + matrixWidth
        // − 2; its width and height are kept at 40 scaled pixels or more.
        l.velocityCurveArea = { roundToEven (sc (6) + l.matrixWidth - sc (2)) + sc.px (5),
                                l.matrixArea.getY() + sc.px (6),
                                std::max (sc.px (116), sc.px (40)),
                                std::max (sc.px (66) - sc.px (12), sc.px (40)) };

        const auto& curve = l.velocityCurveArea;
        // The indicator grid takes the rest of the row, less a 16 pixel right margin, but never
        // narrows below 120 scaled pixels.
        l.indicatorArea = { curve.getRight() + sc.px (5), curve.getY(),
                            std::max (W - sc.px (16) - curve.getWidth() - curve.getX(), sc.px (120)),
                            sc.px (54) };

        const auto m = sc.px (4);
        // Four columns and two rows share the area with a gutter between them; e.g. with a 400
        // pixel area and a 4 pixel gutter each cell is (400 − 12) / 4 = 97 wide and (54 − 4) / 2 =
        // 25 tall.
        const auto cellWidth = std::max ((l.indicatorArea.getWidth() - 3 * m) / 4, sc.px (30));
        const auto cellHeight = std::max ((sc.px (54) - m) / 2, sc.px (16));
        for (int i = 0; i < indicatorCellCount; ++i)
        {
            const auto grid = gridPositionOf ((IndicatorCell) i);
            l.indicatorCells[(size_t) i] = { l.indicatorArea.getX() + grid.column * (cellWidth + m),
                                             l.indicatorArea.getY() + grid.row * (cellHeight + m),
                                             cellWidth, cellHeight };
        }

        // The header buttons share the cells' width and pitch.
        const auto samplesX = W - sc.px (38) - cellWidth;
        l.samplesButton = { samplesX, sc.px (24), cellWidth, sc.px (23) };
        // The LINK button sits one cell pitch left of SAMPLES, matching the grid's column spacing.
        l.linkButton = l.samplesButton.withX (samplesX - (cellWidth + m));
    }

    void layOutKnobRow (EditorLayout& l)
    {
        const auto& sc = l.scale;
        const auto r = sc.px (24);
        const auto k = sc.px (79);
        const auto rowWidth = std::max (l.width - 2 * r, 0);
        // Integer division can leave pixels unused at the right end; e.g. a 700 pixel row gives
        // six 116 pixel columns and 4 spare pixels. The min with `remaining` keeps each column
        // inside the row.
        const auto columnWidth = rowWidth / knobCount;

        auto x = r;
        auto remaining = rowWidth;
        for (size_t i = 0; i < (size_t) knobCount; ++i)
        {
            const auto w = std::min (remaining, columnWidth);
            // Each knob is centred in its column, its centre 68 scaled pixels above the bottom;
            // the caption spans the whole column, 15 pixels above the bottom.
            l.knobs[i] = { x + w / 2 - k / 2, l.height - sc.px (68) - k / 2, k, k };
            l.captions[i] = { x, l.height - sc.px (15) - sc.px (24), w, sc.px (24) };
            x += w;
            remaining -= w;
        }

        const auto& last = l.knobs.back();
        const auto meterWidth = sc.px (46), meterHeight = sc.px (108);
        // The meter goes 10 pixels right of the last knob unless that would cross a 6 pixel right
        // margin, and is centred vertically on that knob.
        l.meterArea = { std::min (last.getRight() + sc.px (10), l.width - meterWidth - sc.px (6)),
                        last.getCentreY() - meterHeight / 2, meterWidth, meterHeight };
    }
}

EditorLayout computeEditorLayout (int preset)
{
    EditorLayout l;
    l.scale = UiScale::forPreset (preset);
    const auto& sc = l.scale;
    l.width = sc.windowWidth();
    l.height = sc.windowHeight();

    layOutUpperRow (l);

    const auto matrixBottom = l.matrixArea.getBottom();
    // The scope fills the space from the matrix down to 128 scaled pixels above the bottom, kept
    // at least 1 pixel tall.
    l.scopeArea = { 0, matrixBottom, l.width,
                    std::max (l.height - (int) sc (128) - matrixBottom, 1) };
    // The panel covers matrix and scope together; an empty scope leaves it as the matrix alone.
    l.panelArea = l.scopeArea.isEmpty() ? l.matrixArea : l.matrixArea.getUnion (l.scopeArea);

    const auto& p = l.panelArea;
    // The info panel is inset 32 scaled pixels left and right and 22 top and bottom, sizes clamped
    // at zero.
    l.infoPanelArea = { p.getX() + sc.px (32), p.getY() + sc.px (22),
                        roundToEven (std::max ((float) p.getWidth() - sc (64), 0.0f)),
                        roundToEven (std::max ((float) p.getHeight() - sc (44), 0.0f)) };

    layOutKnobRow (l);

    // The scale grip is an 8 pixel square 2 pixels in from the bottom-right corner.
    l.uiScaleButton = { l.width - sc.px (10), l.height - sc.px (10), sc.px (8), sc.px (8) };

    // The name editor sits inside the name cell, under the cell's caption.
    const auto nameCell = l.cell (IndicatorCell::name);
    const auto inset = sc.px (4);
    const auto innerHeight = std::max (nameCell.getHeight() - 2 * inset, 0);
    // The caption takes the top 8 scaled pixels of the inset cell, or all of a very short one, so
    // the editor's height never goes negative.
    const auto caption = std::min (sc.px (8), innerHeight);
    l.nameEditor = { nameCell.getX() + inset, nameCell.getY() + inset + caption,
                     std::max (nameCell.getWidth() - 2 * inset, 0), innerHeight - caption };

    l.logoArea = sc.scaledRect (logoBoxAt100);
    return l;
}

} // namespace vembrik

namespace vembrik
{

std::optional<IndicatorCell> hitTestIndicatorCell (const EditorLayout& l, juce::Point<float> p) noexcept
{
    const juce::Point<int> at { (int) p.x, (int) p.y };
    for (auto c : { IndicatorCell::rrMode, IndicatorCell::rrReset, IndicatorCell::phase, IndicatorCell::link,
                    IndicatorCell::name, IndicatorCell::highPass, IndicatorCell::lowPass })
        if (l.cell (c).contains (at))
            return c;
    // An empty result means no clickable cell is under the point.
    return {};
}

} // namespace vembrik
