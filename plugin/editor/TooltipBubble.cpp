/*
 * Paints the tooltip bubble: a rounded dark box with an edge, holding the text wrapped to its
 * width. Every size is a base pixel value scaled by bubbleScale clamped to 1…2 and rounded.
 */
#include "editor/TooltipBubble.h"

#include "editor/EditorPalette.h"
#include "editor/EditorScale.h"
#include "editor/TooltipText.h"

namespace vembrik
{

void TooltipBubble::setText (const juce::String& newText)
{
    // Unchanged text causes no repaint.
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void TooltipBubble::paint (juce::Graphics& g)
{
    g.fillAll (palette::panelDark);
    if (text.isEmpty())
        return;

    const auto k = juce::jlimit (1.0f, 2.0f, bubbleScale);
    // At scale 1.5, r(12) is 18 and r(18) is 27.
    const auto r = [k] (float v) { return roundToEven (v * k); };
    const auto font = getTooltipFont (bubbleScale);
    // Wrap width is the width less 18 scaled pixels of padding, but never under 40 scaled pixels.
    const auto lines = wrapTooltipText (text, font, std::max (getWidth() - r (18), r (40)));

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::panelDark);
    g.fillRoundedRectangle (bounds, 3.0f * k);
    g.setColour (palette::tooltipEdge);
    g.drawRoundedRectangle (bounds, 3.0f * k, (float) std::max (r (1), 1));

    g.setColour (palette::tooltipText);
    g.setFont (font);
    auto y = r (7);
    // Room for lines: the height less a 7-pixel top and a 6-pixel bottom margin, both scaled.
    auto remaining = std::max (getHeight() - r (7), 0) - r (6);
    for (const auto& line : lines)
    {
        // The last line that fits is cut to the space left, and drawing stops once none is left.
        const auto rowHeight = std::min (r (12), remaining);
        if (rowHeight <= 0)
            break;
        g.drawText (line, r (9), y, getWidth() - 2 * r (9), rowHeight, juce::Justification::centredLeft, false);
        y += rowHeight;
        remaining -= rowHeight;
    }
}

} // namespace vembrik
