// Geometric monoline capitals for the wordmark, built as filled outlines:
// straight strokes are polygons with horizontal or vertical cuts, bowls are
// rings of D shape. Every outline winds clockwise and every hole the other
// way, so overlapping strokes unite under the non-zero fill rule.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik::artwork
{
    struct LetterMetrics
    {
        float top;         // cap line
        float bottom;      // baseline
        float stroke;      // stroke thickness, measured across the stroke
    };

    // Adds the letter with its left edge at x and returns its advance width
    // (the ink's width). Knows V, E, M, B, R, I and K.
    float addLetter (juce::Path& path, juce::juce_wchar letter, float x, const LetterMetrics& metrics);

    // A closed polygon, turned clockwise (or anticlockwise for a hole).
    void addPolygon (juce::Path& path, std::vector<juce::Point<float>> points, bool hole);
}
