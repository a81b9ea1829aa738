#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

// The interface-scale call-out's box: a dark rounded panel with a gold hairline, no arrow.
class UiScaleCalloutLookAndFeel : public juce::LookAndFeel_V4
{
public:
    float scaleFactor = 1.0f;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path& outline, juce::Image& cache) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;
};

} // namespace vembrik
