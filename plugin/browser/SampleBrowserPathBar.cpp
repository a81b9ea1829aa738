#include "browser/SampleBrowserPathBar.h"

#include "editor/ComponentProperties.h"
#include "editor/EditorScale.h"

namespace vembrik
{

void SampleBrowserPathBar::setPathText (const juce::String& text)
{
    if (text == pathText)
        return;
    pathText = text;
    repaint();
}

void SampleBrowserPathBar::paint (juce::Graphics& g)
{
    const auto k = getComponentUiScale (*this);
    const auto t = (float) std::max (roundToEven (k), 1);
    const auto bounds = getLocalBounds().toFloat().reduced (t / 2.0f);

    g.setColour (juce::Colour (0xB805070Au));
    g.fillRoundedRectangle (bounds, 3.0f * k);
    g.setColour (juce::Colour (0x6BD5BF7Au));
    g.drawRoundedRectangle (bounds, 3.0f * k, t);

    g.setColour (juce::Colour (0xEBF6F1E2u));
    g.setFont (juce::Font (9.0f * k, juce::Font::plain));
    const auto mx = roundToEven (8.0f * k), my = roundToEven (k);
    g.drawFittedText (pathText.isEmpty() ? juce::String ("Select folder") : pathText,
                      { mx, my, getWidth() - 2 * mx, getHeight() - 2 * my },
                      juce::Justification::centredLeft, 1, 0.72f);
}

void SampleBrowserPathBar::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && getLocalBounds().contains (e.getPosition()))
        onClick();
}

} // namespace vembrik
