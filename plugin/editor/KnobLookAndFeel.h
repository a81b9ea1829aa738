#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

// The knobs: thin arcs with a dot and, under the pointer, a value readout.
// No body is drawn, the background artwork shows through.
class KnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};

// The readout's text: the first number shown with one decimal, a trailing
// ".0" dropped and "-0" shown as "0" ("20.0kHz" reads "20kHz").
juce::String tidyKnobReadout (const juce::String& text);

} // namespace vembrik
