#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik
{

// The framework's drop shadow with no offset, drawn as a glow around a shape.
// The blurred mask of each shape is kept between paints (the matrix draws the
// same sixty cells up to 60 times a second) and only coloured when drawn.
// Message thread only.
void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius);
void drawGlow (juce::Graphics& g, juce::Rectangle<float> shape, juce::Colour colour, int radius);

} // namespace vembrik
