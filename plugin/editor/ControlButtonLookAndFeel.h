#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

// Every text button of the window: header buttons, the interface-scale grip
// and the browser's buttons, styled by their component properties.
class ControlButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
};

} // namespace vembrik
