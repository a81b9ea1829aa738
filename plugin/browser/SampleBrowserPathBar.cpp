/*
 * Draws the path bar as a rounded, outlined field and turns a plain mouse release into a call of
 * `onClick`. It shows the current folder's path on one left-aligned line, or "Select folder" while
 * no path is set. `setPathText` stores the text and repaints only when it changed, and `paint`
 * reads that stored text at the window's interface scale.
 */
#include "browser/SampleBrowserPathBar.h"

#include "editor/ComponentProperties.h"
#include "editor/EditorPalette.h"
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
    // The edge width is the scale passed through roundToEven and is never below 1 pixel. The
    // rectangle is inset by half that width, so the stroke stays inside the component.
    const auto t = (float) std::max (roundToEven (k), 1);
    const auto bounds = getLocalBounds().toFloat().reduced (t / 2.0f);

    g.setColour (palette::pathBarFill);
    g.fillRoundedRectangle (bounds, 3.0f * k);
    g.setColour (palette::pathBarEdge);
    g.drawRoundedRectangle (bounds, 3.0f * k, t);

    g.setColour (palette::pathBarText);
    g.setFont (juce::Font (9.0f * k, juce::Font::plain));
    const auto mx = roundToEven (8.0f * k), my = roundToEven (k);
    // A path too long for the bar may be squeezed to 72 % of its width before the text gets
    // shortened.
    g.drawFittedText (pathText.isEmpty() ? juce::String ("Select folder") : pathText,
                      { mx, my, getWidth() - 2 * mx, getHeight() - 2 * my },
                      juce::Justification::centredLeft, 1, 0.72f);
}

void SampleBrowserPathBar::mouseUp (const juce::MouseEvent& e)
{
    // A press that turned into a drag is not a click, wherever it ends.
    if (onClick && ! e.mouseWasDraggedSinceMouseDown())
        onClick();
}

} // namespace vembrik
