#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik
{

// Graphics::drawFittedText, with the glyph layout kept between paints: the
// window repaints the same few dozen texts up to 60 times a second, and laying
// them out is most of the cost of drawing them. Message thread only.
void drawFittedTextCached (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification, int maximumLines, float minimumHorizontalScale = 0.0f);

} // namespace vembrik
