#pragma once

#include "editor/EditorScale.h"
#include "editor/ScopeHistory.h"

#include <juce_graphics/juce_graphics.h>

namespace vembrik
{

// The scope's mirrored envelope of columns [first, size) with column j at
// x0 + j: one filled body, and its upper and lower edges stroked.
void drawScopeEnvelope (juce::Graphics&, const ScopeHistory&, int first, float x0, float cy, float h2, UiScale);

// The envelope's pixels kept between paints. Columns only ever arrive at the
// right edge and never change afterwards, so a paint moves the kept pixels
// left by the columns that arrived and draws only those, plus a margin where
// the strokes' joints reach back; a full scope costs a few columns, not its
// width. Any other change (a new size or scale, buffers sized afresh, more
// columns than the width) draws everything again.
class ScopeEnvelopeImage
{
public:
    // Draws the scope's fill and envelope into `area` (the scope's own pixels,
    // opaque), as drawing them directly would.
    void draw (juce::Graphics&, juce::Rectangle<int> area, UiScale, const ScopeHistory&);

    // A stroke joint reaches at most three stroke widths from its point
    // (the framework's mitre limit); two pixels wide at most, plus one for
    // the edge's smoothing.
    static constexpr int jointReach = 8;

private:
    void redrawFrom (int first, juce::Rectangle<int> area, UiScale, const ScopeHistory&);

    juce::Image pixels;
    UiScale drawnScale;
    uint64_t drawnColumns = 0;
    uint32_t drawnSizing = 0;
};

} // namespace vembrik
