/*
 * Paints the upper row of the black panel: the sample matrix with its range bar and overflow
 * chevrons, the velocity-curve panel, and the strip of status indicator cells. Each draw function
 * works only from the layout, the editor state and a MatrixPanelValues snapshot, and keeps nothing
 * between paints. Cell positions come from MatrixGeometry::of, so they line up with the matrix hit
 * tests. velocityCurveShape drives both the drawn curve and the gold-to-red shading across the
 * columns, so the two always agree. Flash levels from the state brighten only cells and chevrons
 * inside the matrix range.
 */
#include "editor/MatrixPainter.h"

#include "editor/EditorPalette.h"
#include "editor/FittedTextCache.h"
#include "editor/GlowCache.h"

#include <cmath>

namespace vembrik
{

namespace
{
    template <typename Shape>
    void glow (juce::Graphics& g, const Shape& shape, juce::Colour colour, int radius)
    {
        drawGlow (g, shape, colour, radius);
    }

    // Turns a 0–1 alpha fraction into a byte, capped at 255. Example: 0.28 × 0.6 = 0.168 gives
    // 42.84, which rounds to 43.
    juce::uint8 limitedByte (double fraction)   { return (juce::uint8) std::min (roundToEven (fraction * 255.0), 255); }

    // t places the cell between gold (0) and dark red (1). flash is the cell's fading flash level.
    void drawCell (juce::Graphics& g, UiScale sc, juce::Rectangle<float> cell, bool loaded, bool inRange, float t, float flash)
    {
        const auto lw = (float) sc.lineWidth();
        g.setColour (palette::cellBlack);
        g.fillRect (cell);

        // An empty slot gets only its outline, with no glow and no flash.
        if (! loaded)
        {
            g.setColour (palette::cellOutline);
            g.drawRect (cell, lw);
            return;
        }

        // Gold for the soft columns, dark red for the hard ones.
        const auto k = palette::gold.interpolatedWith (palette::darkRed, t);
        const auto inner = cell.reduced (sc (0.8f));
        // Cells outside the range are drawn at 0.28 strength. Their outline alpha, 0.2975, is 0.35
        // of the in-range 0.85.
        const auto q = inRange ? 1.0 : 0.28;
        glow (g, inner, k.withAlpha (limitedByte (q * 0.6)), sc.perPreset (3, 4, 6));
        g.setColour (k.withAlpha (limitedByte (q * 0.28)));
        g.fillRect (inner);
        g.setColour (k.withAlpha (limitedByte (inRange ? 0.85 : 0.2975)));
        g.drawRect (cell, lw);

        // Only cells in range flash. Cells out of range get a veil over their interior instead.
        if (inRange && flash > 0.001f)
        {
            const auto f = k.interpolatedWith (juce::Colours::white, 0.35f);
            const auto lit = cell.reduced (lw);
            glow (g, lit, f.withAlpha (limitedByte (flash * 0.8)), sc.perPreset (4, 6, 8));
            g.setColour (f.withAlpha (limitedByte (flash * 0.35)));
            g.fillRect (lit);
        }
        else if (! inRange)
        {
            g.setColour (palette::outOfRangeVeil);
            g.fillRect (cell.reduced (lw));
        }
    }

    void drawRangeBarAndOverflow (juce::Graphics& g, const EditorLayout& l, const EditorState& s,
                                  const MatrixPanelValues& v, const MatrixGeometry& m)
    {
        const auto sc = l.scale;
        const auto lw = (float) sc.lineWidth();
        const auto visible = std::min (v.velocityColumns, matrixColumns);
        const auto e = juce::jlimit (0.0f, 1.0f, s.rangeHandleEmphasis);
        const auto bar = palette::rangeBarDim.interpolatedWith (palette::rangeBarBright, e);
        // Bar opacity runs from 0.48 with no emphasis to 0.92 at full emphasis.
        const auto a = 0.48f + 0.44f * e;

        g.setColour (bar.withMultipliedAlpha (a));
        const auto y = m.rangeBarY();
        // There is one segment per column in range, each only as wide as its cell, so the gaps
        // between columns stay open.
        for (int k = s.matrixRange.start; k < s.matrixRange.end; ++k)
        {
            const auto x = m.cell (0, k).getX();
            g.drawLine (x, y, x + m.cellWidth, y, lw);
        }

        // Only five rows fit: a chevron under a column that holds more.
        const auto mw = juce::jlimit (sc (2), sc (2.8f), 0.18f * m.cellWidth);
        const auto mh = juce::jlimit (sc (1.1f), sc (1.6f), 0.13f * m.cellHeight);
        const auto gapTop = m.bottom(), gapBottom = (float) l.scopeArea.getY();
        // The chevron is centred vertically in the strip between the matrix's last row and the top
        // of the scope.
        const auto top = (gapTop + gapBottom) / 2.0f - mh / 2.0f;
        for (int col = 0; col < visible; ++col)
        {
            // Only columns with more variations than the five drawn rows get a chevron.
            if (v.displayVariations[(size_t) col] <= matrixRows)
                continue;

            const auto inRange = col >= s.matrixRange.start && col < s.matrixRange.end;
            const auto fl = s.flashes.column[(size_t) col];
            const auto light = bar.interpolatedWith (juce::Colours::white, 0.35f);
            const auto colour = bar.interpolatedWith (light, fl);
            const auto cx = m.cell (0, col).getX() + m.cellWidth / 2.0f;

            juce::Path chevron;
            chevron.startNewSubPath (cx - mw / 2.0f, top);
            chevron.lineTo (cx, top + mh);
            chevron.lineTo (cx + mw / 2.0f, top);

            if (fl > 0.001f && inRange)
                glow (g, chevron, light.withAlpha (limitedByte (fl * 0.45)), sc.perPreset (3, 4, 6));
            // Example: no emphasis (a = 0.48), in range and no flash gives an alpha of 0.456. Out
            // of range it gives 0.1824. A full flash adds 0.35, and the sum is clamped to 1.
            g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f * fl + a * (inRange ? 0.95f : 0.38f))));
            // The stroke grows by up to 0.3 with the flash, scales with the UI and is never under
            // one pixel.
            g.strokePath (chevron, juce::PathStrokeType ((float) std::max (roundToEven ((0.75f + 0.3f * fl) * sc.factor()), 1),
                                                         juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    juce::PathStrokeType mitredStroke (float width)
    {
        return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }

    void drawCellFrame (juce::Graphics& g, juce::Rectangle<int> cell, UiScale sc, bool active)
    {
        g.setColour (palette::panelShade);
        g.fillRoundedRectangle (cell.toFloat(), sc (3));
        g.setColour (active ? palette::activeFrameBlue : palette::frameBlue);
        g.drawRoundedRectangle (cell.toFloat(), sc (3), (float) sc.lineWidth());
    }

    void drawCellTitle (juce::Graphics& g, juce::Rectangle<int> cell, UiScale sc, const juce::String& title)
    {
        g.setColour (palette::blue.withMultipliedAlpha (0.8f));
        g.setFont (juce::Font (sc (8), juce::Font::plain));
        // The title strip is at most 8 scaled pixels tall and is shared by every indicator cell.
        drawFittedTextCached (g, title, cell.withHeight (std::min (cell.getHeight(), sc.px (8))), juce::Justification::centred, 1);
    }

    void drawTextCell (juce::Graphics& g, juce::Rectangle<int> cell, UiScale sc, const juce::String& title,
                       const juce::String& value, bool active)
    {
        drawCellFrame (g, cell, sc, active);
        drawCellTitle (g, cell, sc, title);
        const auto th = std::min (cell.getHeight(), sc.px (8));
        g.setColour (palette::blue);
        g.setFont (juce::Font (sc (12), juce::Font::bold));
        drawFittedTextCached (g, value, cell.withTrimmedTop (th), juce::Justification::centred, 1, 0.8f);
    }

    void drawBarCell (juce::Graphics& g, juce::Rectangle<int> cell, UiScale sc, const juce::String& title,
                      float normalised, const juce::String& value)
    {
        drawCellFrame (g, cell, sc, false);
        // o is the horizontal inset, th the title height, and u the gap above and below the bar.
        const auto o = sc.px (4), th = std::min (cell.getHeight(), sc.px (8)), u = sc.px (3);
        const juce::Rectangle<int> bar { cell.getX() + o, cell.getY() + th + u,
                                         std::max (cell.getWidth() - 2 * o, 0), std::max (cell.getHeight() - th - 2 * u, 0) };
        // Example: a bar 60 px wide with normalised 0.25 fills 15 px. Out-of-range values are
        // clamped to empty or full.
        const auto filled = bar.withWidth (roundToEven (juce::jlimit (0.0f, 1.0f, normalised) * (float) bar.getWidth()));
        g.setColour (palette::barFill);
        g.fillRect (filled);
        drawCellTitle (g, cell, sc, title);

        // The text reads dark on the fill and light beside it.
        g.setFont (juce::Font ((float) roundToEven (juce::jlimit (sc (8), sc (13), 0.62f * (float) bar.getHeight())), juce::Font::bold));
        g.setColour (palette::blue);
        drawFittedTextCached (g, value, bar, juce::Justification::centred, 1, 1.0f);
        // The value is drawn in two passes. The second pass is clipped to the filled part and
        // overdraws it in the dark colour. The saved state restores the clip when the function
        // returns.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (filled);
        g.setColour (palette::barText);
        drawFittedTextCached (g, value, bar, juce::Justification::centred, 1, 1.0f);
    }

    void drawWaveCell (juce::Graphics& g, juce::Rectangle<int> cell, UiScale sc, const EditorState& s, bool phaseInvert)
    {
        drawCellFrame (g, cell, sc, false);
        const auto m5 = sc.px (5), m4 = sc.px (4);
        const auto pw = std::max (cell.getWidth() - 2 * m5, 0);
        const auto innerHeight = std::max (cell.getHeight() - 2 * m4, 0);
        // The baseline sits 2 × m4 below the cell top plus half the inner height, using integer
        // halving.
        const auto centre = (float) (cell.getY() + 2 * m4 + innerHeight / 2);
        g.setColour (palette::baseline);
        g.drawLine ((float) (cell.getX() + m5), centre, (float) (cell.getX() + m5 + pw), centre, (float) sc.lineWidth());

        const auto n = s.transientPreviewCount;
        // The wave is drawn only with at least two samples and more than 2 px of room in each
        // direction.
        if (pw > 2 && n > 1 && cell.getHeight() - 2 * m4 > 2)
        {
            // The sample count is capped at the preview array's size. peak is the first sample
            // with the largest magnitude.
            const auto points = std::min (n, transientPreviewPoints);
            auto peak = 0;
            for (int i = 1; i < points; ++i)
                if (std::abs (s.transientPreview[(size_t) i]) > std::abs (s.transientPreview[(size_t) peak]))
                    peak = i;

            // The window puts the attack about a fifth of the way in.
            auto wl = std::min (n, 192);
            // Short previews still get a 24-sample window. Indices past the available samples are
            // drawn as zero, so the line ends flat.
            if (wl < 25)
                wl = 24;
            // Example: wl = 192 puts 192 × 205 / 1024 = 38 samples before the peak. With the peak
            // at 120 and 400 points, start is 82. The clamp keeps the window inside the samples
            // when there are enough of them.
            const auto start = juce::jlimit (0, std::max (points - wl, 0), peak - wl * 205 / 1024);
            const auto amplitude = 0.42f * (float) innerHeight;
            // wl is at least 24 here, so the divisor is never zero.
            const auto dx = (float) (pw - 1) / (float) (wl - 1);
            // Screen y grows downward, so positive samples are drawn upward unless phase invert
            // flips the wave.
            const auto sign = phaseInvert ? 1.0f : -1.0f;

            juce::Path wave;
            for (int k = 0; k < wl; ++k)
            {
                const auto index = start + k;
                const auto sample = index < points ? s.transientPreview[(size_t) index] : 0.0f;
                // Samples are clamped to ±1 and scaled to 42% of the inner height.
                const auto y = centre + sign * juce::jlimit (-1.0f, 1.0f, sample) * amplitude;
                const auto x = (float) (cell.getX() + m5) + dx * (float) k;
                if (k == 0) wave.startNewSubPath (x, y); else wave.lineTo (x, y);
            }
            g.setColour (palette::waveLine);
            g.strokePath (wave, mitredStroke ((float) sc.lineWidth()));
        }
        // The title is drawn last, so it sits on top of the wave.
        drawCellTitle (g, cell, sc, "WAVE");
    }
}

// Example: u = 0.5 with curve −0.5 gives p = 3 and 0.125. With curve +0.5 it gives 0.875. Curves
// with magnitude under 0.0001 count as straight.
float velocityCurveShape (float u, float curve) noexcept
{
    const auto cv = juce::jlimit (-1.0f, 1.0f, curve);
    const auto k = std::abs (cv);
    if (k < 0.0001f)
        return u;
    const auto p = 1.0f + 4.0f * k;
    return cv <= 0.0f ? std::pow (u, p) : 1.0f - std::pow (1.0f - u, p);
}

void drawSampleMatrix (juce::Graphics& g, const EditorLayout& l, const EditorState& s, const MatrixPanelValues& v)
{
    if (l.matrixArea.isEmpty())
        return;

    const auto m = MatrixGeometry::of (l.matrixArea, l.scale);
    const auto visible = std::min (v.velocityColumns, matrixColumns);
    // Example: with 8 visible columns the span is 7, so column 7 reaches t = 1 before shaping.
    // With fewer than 3 visible columns the span is 1, so column 0 is gold and every later column
    // is fully red. Columns past the visible ones clamp to 1.
    const auto shadeSpan = visible < 3 ? 1.0f : (float) (visible - 1);

    // All 12 × 5 cells are drawn. Cells past the loaded set's columns or variations are drawn as
    // empty outlines.
    for (int i = 0; i < matrixRows; ++i)
        for (int j = 0; j < matrixColumns; ++j)
        {
            const auto loaded = j < visible && i < v.displayVariations[(size_t) j];
            const auto inRange = j >= s.matrixRange.start && j < s.matrixRange.end;
            const auto t = velocityCurveShape (std::min ((float) j / shadeSpan, 1.0f), v.velocityCurve);
            drawCell (g, l.scale, m.cell (i, j), loaded, inRange, t, s.flashes.cell[(size_t) i][(size_t) j]);
        }

    // With no set loaded (zero columns) neither the range bar nor the chevrons are drawn.
    if (v.velocityColumns > 0)
        drawRangeBarAndOverflow (g, l, s, v, m);

    const auto lw = (float) l.scale.lineWidth();
    if (s.matrixDropHighlight || s.clearModeHighlight)
    {
        // When both highlights are set, the drop colour wins.
        g.setColour (s.matrixDropHighlight ? palette::dropFrame : palette::clearFrame);
        // The frame is inset by one line width and snapped to whole pixels.
        g.drawRect (juce::Rectangle<int> (roundToEven (m.left + lw), roundToEven (m.top + lw),
                                          roundToEven (std::max (m.width - 2.0f * lw, 0.0f)),
                                          roundToEven (std::max (m.innerHeight - 2.0f * lw, 0.0f))).toFloat(), lw);
    }
}

void drawVelocityCurvePanel (juce::Graphics& g, juce::Rectangle<int> area, UiScale sc, float curve)
{
    if (area.isEmpty())
        return;

    const auto lw = (float) sc.lineWidth();
    g.setColour (palette::panelShade);
    g.fillRoundedRectangle (area.toFloat(), sc (3));
    g.setColour (palette::frameBlue);
    g.drawRoundedRectangle (area.toFloat(), sc (3), lw);

    const auto th = std::min (area.getHeight(), sc.px (8));
    g.setColour (juce::Colour (0xCC86C1D9u));
    g.setFont (juce::Font (sc (8), juce::Font::plain));
    drawFittedTextCached (g, "VEL CURVE", area.withHeight (th), juce::Justification::centred, 1);

    const auto pad = sc.px (7);
    // The plot takes the height left after the title and top and bottom padding. ch keeps i4 of
    // headroom, so a curve value of 1 stays below the plot's top edge.
    const auto ph = std::max (area.getHeight() - th - 2 * pad, 0);
    const auto i4 = std::min (ph, sc.px (4));
    const auto px = (float) (area.getX() + sc.px (8));
    const auto pw = (float) std::max (area.getWidth() - 2 * sc.px (8), 0);
    const auto ch = (float) (ph - i4);
    const auto yb = (float) (area.getY() + pad + th + ph);

    g.setColour (palette::baseline);
    g.drawLine (px, std::round (yb), px + pw, std::round (yb), lw);

    juce::Path line;
    // The curve is sampled at 81 points, u = 0, 1/80, …, 1.
    for (int j = 0; j <= 80; ++j)
    {
        const auto u = (float) j / 80.0f;
        const juce::Point<float> p { px + u * pw, yb - velocityCurveShape (u, curve) * ch };
        if (j == 0) line.startNewSubPath (p); else line.lineTo (p);
    }
    // The glow is drawn first so the crisp stroke sits on top of it.
    glow (g, line, palette::curveGlow, sc.perPreset (3, 4, 6));
    g.setColour (palette::curveLine);
    g.strokePath (line, mitredStroke ((float) sc.perPreset (2, 3, 4)));
}

juce::String indicatorValueText (IndicatorCell cell, const MatrixPanelValues& v, bool nameEditing)
{
    switch (cell)
    {
        // Any mode or reset value other than 0 or 1 shows the third label.
        case IndicatorCell::rrMode:   return v.rrMode == 0 ? "CYCLE" : (v.rrMode == 1 ? "RANDOM" : "NOREP");
        case IndicatorCell::rrReset:  return v.rrReset == 0 ? "OFF" : (v.rrReset == 1 ? "HOST" : "TIMEOUT");
        case IndicatorCell::phase:    return v.phaseInvert ? "ON" : "OFF";
        case IndicatorCell::link:     return v.linkOn ? "ON" : "OFF";
        case IndicatorCell::highPass: return juce::String (roundToEven (v.highPassHz)) + "Hz";
        // The value is shown in kHz with one decimal. Example: 20000 becomes "20.0kHz". The
        // high-pass value is rounded to whole Hz, so 58 becomes "58Hz".
        case IndicatorCell::lowPass:  return juce::String (v.lowPassHz / 1000.0f, 1) + "kHz";
        // The cell is blank while the name is being edited. The wave cell has no text and falls
        // through to an empty string.
        case IndicatorCell::name:     return nameEditing ? juce::String() : v.instanceName;
        case IndicatorCell::wave:     break;
    }
    return {};
}

void drawStatusIndicators (juce::Graphics& g, const EditorLayout& l, const EditorState& s, const MatrixPanelValues& v)
{
    if (l.indicatorArea.isEmpty())
        return;

    const auto sc = l.scale;
    g.setColour (palette::indicatorShade);
    g.fillRect (l.indicatorArea);

    // Phase, link and name take the highlighted frame when their flag is set. The other text cells
    // always use the plain frame.
    auto text = [&] (IndicatorCell c) { return indicatorValueText (c, v, s.nameEditing); };
    drawTextCell (g, l.cell (IndicatorCell::rrMode), sc, "RR MODE", text (IndicatorCell::rrMode), false);
    drawTextCell (g, l.cell (IndicatorCell::rrReset), sc, "RR RESET", text (IndicatorCell::rrReset), false);
    drawTextCell (g, l.cell (IndicatorCell::phase), sc, "PHASE", text (IndicatorCell::phase), v.phaseInvert);
    drawBarCell (g, l.cell (IndicatorCell::highPass), sc, "HPF", v.highPassNormalised, text (IndicatorCell::highPass));
    drawBarCell (g, l.cell (IndicatorCell::lowPass), sc, "LPF", v.lowPassNormalised, text (IndicatorCell::lowPass));
    drawTextCell (g, l.cell (IndicatorCell::link), sc, "LINK", text (IndicatorCell::link), v.linkOn);
    drawWaveCell (g, l.cell (IndicatorCell::wave), sc, s, v.phaseInvert);
    drawTextCell (g, l.cell (IndicatorCell::name), sc, "NAME", text (IndicatorCell::name), s.nameEditing);
}

} // namespace vembrik
