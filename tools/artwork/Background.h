// The window's background: brushed dark metal bands above and below a black
// panel, knob seats, meter well, screws and gold hairlines.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik::artwork
{
    // Draws the whole 2800 x 1600 picture; the same seed gives the same image.
    juce::Image renderBackground (juce::int64 seed);
}
