#include "editor/AnimatedKnobSlider.h"

#include "editor/EditorScale.h"

namespace vembrik
{

void AnimatedKnobSlider::mouseDown (const juce::MouseEvent& e)
{
    clickCandidate = true;
    Slider::mouseDown (e);
}

void AnimatedKnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (roundToEven (e.getPosition().toFloat().getDistanceFrom (e.getMouseDownPosition().toFloat())) > 3)
        clickCandidate = false;

    if (isEnabled())
        Slider::mouseDrag (e);
}

void AnimatedKnobSlider::mouseUp (const juce::MouseEvent& e)
{
    Slider::mouseUp (e);

    // The slider saw the press and release too, so a click leaves the value alone.
    if (clickCandidate && onKnobClick)
        onKnobClick (*this);
    clickCandidate = false;
}

} // namespace vembrik
