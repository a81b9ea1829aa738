#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vembrik
{

// A rotary knob that tells a click from a drag (a press that moves at most
// 3 pixels is a click) and carries the two animation levels its look reads.
class AnimatedKnobSlider : public juce::Slider
{
public:
    float hoverAmount = 0.0f;     // eased towards 1 under the pointer or while dragged
    float overlayAmount = 0.0f;   // eased towards 1 while this knob owns the velocity overlay
    std::function<void (AnimatedKnobSlider&)> onKnobClick;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool clickCandidate = false;
};

} // namespace vembrik
