// Vector details drawn over the textured picture: the gold hairlines that
// frame the black panel, knob scale dots, the meter well and the screws.
// The graphics context draws in 100 % window coordinates.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik::artwork
{
    void drawPanelFrame (juce::Graphics& g);
    void drawKnobScales (juce::Graphics& g);
    void drawMeterWell (juce::Graphics& g);
    void drawTagline (juce::Graphics& g);
    void drawScrews (juce::Graphics& g, juce::Random& random);
}
