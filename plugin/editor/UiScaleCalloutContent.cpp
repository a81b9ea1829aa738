/*
 * Lays out, paints and handles the pointer for the three preset rows of the interface-scale
 * call-out. The row rectangles are rebuilt from uiScaleCalloutRows each time they are needed, so
 * paint and the hit test in rowAt agree. Mouse moves feed the hover state through setHover, and a
 * release over a row reports its index (0 to 2, in the order of uiScalePresetTexts) through
 * onSelect. Every size comes from the scale held to 1…2.
 */
#include "editor/UiScaleCalloutContent.h"

#include "editor/EditorPalette.h"
#include "editor/FittedTextCache.h"
#include "editor/EditorScale.h"

namespace vembrik
{

namespace
{
    // Scales below 100 % draw at 100 %, and scales above 200 % draw at 200 %.
    float limited (float scale)    { return juce::jlimit (1.0f, 2.0f, scale); }
}

juce::Rectangle<int> uiScaleCalloutSize (float scale)
{
    const auto k = limited (scale);
    return { roundToEven (76.0f * k), roundToEven (78.0f * k) };
}

std::array<juce::Rectangle<int>, 3> uiScaleCalloutRows (float scale, juce::Rectangle<int> content)
{
    const auto k = limited (scale);
    const auto p = roundToEven (8.0f * k);
    auto remaining = content.getHeight() - 2 * p;
    auto y = p;
    std::array<juce::Rectangle<int>, 3> rows;
    for (auto& row : rows)
    {
        // Each row takes 18·k, rounded, unless less height is left. Rows past the content's bottom
        // padding get height 0, which rowAt can never hit.
        const auto h = std::max (std::min (remaining, roundToEven (18.0f * k)), 0);
        row = { p, y, content.getWidth() - 2 * p, h };
        y += h;
        remaining -= h;
    }
    return rows;
}

UiScaleCalloutContent::UiScaleCalloutContent (int selected, float scaleFactor)
    : selectedIndex (selected), scale (scaleFactor)
{
    setSize (uiScaleCalloutSize (scale).getWidth(), uiScaleCalloutSize (scale).getHeight());
}

UiScaleCalloutContent::~UiScaleCalloutContent()
{
    // The call-out box deletes its content however it closes.
    if (onClosed)
        onClosed();
}

void UiScaleCalloutContent::paint (juce::Graphics& g)
{
    const auto k = limited (scale);
    const auto rows = uiScaleCalloutRows (scale, getLocalBounds());
    g.setFont (juce::Font (10.0f * k, juce::Font::bold));
    for (int i = 0; i < 3; ++i)
    {
        const auto& row = rows[(size_t) i];
        // The selected row's tint wins over the hover shade when both fall on the same row.
        if (i == selectedIndex)
        {
            g.setColour (juce::Colour (0x24D5BF7Au));
            g.fillRoundedRectangle (row.toFloat(), 5.0f * k);
        }
        else if (i == hoverIndex)
        {
            g.setColour (juce::Colour (0x1AD5BF7Au));
            g.fillRoundedRectangle (row.toFloat(), 5.0f * k);
        }
        g.setColour (i == selectedIndex ? palette::cream : juce::Colour (0xE6D5BF7Au));
        drawFittedTextCached (g, uiScalePresetTexts[(size_t) i], row, juce::Justification::centredLeft, 1);
    }
}

int UiScaleCalloutContent::rowAt (juce::Point<int> p) const
{
    const auto rows = uiScaleCalloutRows (scale, getLocalBounds());
    for (int i = 0; i < 3; ++i)
    {
        const auto& row = rows[(size_t) i];
        // The test is half-open, and each row starts where the previous one ends, so a point on
        // the shared edge belongs to the lower row.
        if (p.x >= row.getX() && p.x < row.getRight() && p.y >= row.getY() && p.y < row.getBottom())
            return i;
    }
    return -1;
}

void UiScaleCalloutContent::setHover (int index)
{
    // Skips the repaint while the pointer stays over the same row or stays outside all of them.
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    repaint();
}

void UiScaleCalloutContent::mouseMove (const juce::MouseEvent& e)    { setHover (rowAt (e.getPosition())); }
void UiScaleCalloutContent::mouseExit (const juce::MouseEvent&)      { setHover (-1); }

void UiScaleCalloutContent::mouseUp (const juce::MouseEvent& e)
{
    const auto row = rowAt (e.getPosition());
    // A release outside every row gives -1 and selects nothing.
    if (row >= 0 && onSelect)
        onSelect (row);
}

} // namespace vembrik
