/*
 * Draws the panel of the interface-scale call-out with sizes held to the scale 1…2. The fill and
 * the outline share a 10·k corner radius, and the call-out box is told an 8·k border and a 10·k
 * corner size.
 */
#include "editor/UiScaleCalloutLookAndFeel.h"

#include "editor/EditorScale.h"

namespace vembrik
{

void UiScaleCalloutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& outline, juce::Image&)
{
    const auto k = juce::jlimit (1.0f, 2.0f, scaleFactor);
    const auto t = (float) std::max (roundToEven (k), 1);
    // Inset by half the stroke width, so the outline, which is centred on the box edge, stays
    // inside the outline's whole-pixel bounds.
    const auto box = outline.getBounds().getSmallestIntegerContainer().toFloat().reduced (t / 2.0f);
    g.setColour (juce::Colour (0xFF2B2926u));
    g.fillRoundedRectangle (box, 10.0f * k);
    g.setColour (juce::Colour (0x73D5BF7Au));
    g.drawRoundedRectangle (box, 10.0f * k, t);
}

int UiScaleCalloutLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return roundToEven (8.0f * juce::jlimit (1.0f, 2.0f, scaleFactor));
}

float UiScaleCalloutLookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 10.0f * juce::jlimit (1.0f, 2.0f, scaleFactor);
}

} // namespace vembrik
