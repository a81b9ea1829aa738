#include "editor/ScopeEnvelope.h"

#include "editor/EditorPalette.h"
#include "editor/MainPanelPainter.h"
#include "editor/PolylineCorners.h"

namespace vembrik
{

void drawScopeEnvelope (juce::Graphics& g, const ScopeHistory& h, int first, float x0, float cy, float h2, UiScale sc)
{
    const auto n = h.size();
    if (first >= n)
        return;

    const auto height = [&] (int j) { return scopeDisplayValue (h.envelope (j)) * h2; };
    const auto corners = polylineCorners (first, n, height);

    juce::Path body, upper, lower;
    body.startNewSubPath (x0 + (float) first, cy);
    for (const auto j : corners)
    {
        const auto x = x0 + (float) j, y = height (j);
        body.lineTo (x, cy - y);
        if (j == first) { upper.startNewSubPath (x, cy - y); lower.startNewSubPath (x, cy + y); }
        else            { upper.lineTo (x, cy - y); lower.lineTo (x, cy + y); }
    }
    for (auto k = corners.rbegin(); k != corners.rend(); ++k)
        body.lineTo (x0 + (float) *k, cy + height (*k));
    body.closeSubPath();

    g.setColour (palette::envelopeFill);
    g.fillPath (body);
    g.setColour (palette::envelopeEdge);
    const juce::PathStrokeType stroke ((float) std::max (sc.px (0.9), 1), juce::PathStrokeType::mitered,
                                       juce::PathStrokeType::butt);
    g.strokePath (upper, stroke);
    g.strokePath (lower, stroke);
}

void ScopeEnvelopeImage::draw (juce::Graphics& g, juce::Rectangle<int> area, UiScale sc, const ScopeHistory& h)
{
    const auto n = area.getWidth(), height = area.getHeight();
    const auto h2 = (float) height / 2.0f;

    // Kept pixels would be stretched on a display that scales the window.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || h.isEmpty())
    {
        g.setColour (palette::scopeFill);
        g.fillRect (area);
        if (! h.isEmpty())
            drawScopeEnvelope (g, h, 0, (float) area.getX(), (float) area.getY() + h2, h2, sc);
        return;
    }

    const auto kept = pixels.isValid() && pixels.getWidth() == n && pixels.getHeight() == height
                      && h.size() == n && drawnScale.preset == sc.preset && drawnSizing == h.timesSized()
                      && h.columnsPushed() >= drawnColumns;
    const auto arrived = kept ? h.columnsPushed() - drawnColumns : (uint64_t) n;

    if (! kept || arrived + 2 * jointReach >= (uint64_t) n)
    {
        if (! kept)
            pixels = juce::Image (juce::Image::RGB, std::max (n, 1), std::max (height, 1), false);
        redrawFrom (0, area, sc, h);
    }
    else if (arrived > 0)
    {
        const auto shift = (int) arrived;
        pixels.moveImageSection (0, 0, shift, 0, n - shift, height);
        // The column that was last is now joined to the new ones.
        redrawFrom (n - shift - 1 - jointReach, area, sc, h);
    }

    drawnScale = sc;
    drawnSizing = h.timesSized();
    drawnColumns = h.columnsPushed();
    g.drawImageAt (pixels, area.getX(), area.getY());
}

void ScopeEnvelopeImage::redrawFrom (int first, juce::Rectangle<int> area, UiScale sc, const ScopeHistory& h)
{
    // Drawn in the window's coordinates, so every edge lands exactly where
    // drawing the window directly puts it.
    juce::Graphics ig (pixels);
    ig.setOrigin (-area.getPosition());
    ig.reduceClipRegion (area.withTrimmedLeft (first));
    ig.setColour (palette::scopeFill);
    ig.fillRect (area);
    // The path starts a joint's reach before the cleared columns, so the
    // joints that reach into them are drawn as in the whole path.
    const auto h2 = (float) area.getHeight() / 2.0f;
    drawScopeEnvelope (ig, h, std::max (first - jointReach, 0), (float) area.getX(), (float) area.getY() + h2, h2, sc);
}

} // namespace vembrik
