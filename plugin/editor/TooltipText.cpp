/*
 * Sizes and places the editor's tooltip bubble: a font chosen from the interface scale, a greedy
 * wrap of the text into lines, and bounds for those lines beside the target, kept inside the
 * window. tooltipWrapWidth is the bubble's widest allowed size less the px(18) that
 * layoutTooltipBubble adds back, so lines wrapped to it fit the returned bubble; both functions
 * share maxBubbleWidth.
 */
#include "editor/TooltipText.h"

#include <cmath>

namespace vembrik
{

namespace
{
    int textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // Takes the right edge of the laid-out glyphs' bounding box, rounded up, so the width
        // reported for a line is never narrower than its ink.
        return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getRight());
    }

    int maxBubbleWidth (UiScale sc, int editorWidth)
    {
        // Keeps the width between px(108) and px(208) and no wider than the editor less px(12);
        // when the editor is narrower than that, the lower bound wins.
        return juce::jlimit (sc.px (108), sc.px (208), editorWidth - sc.px (12));
    }
}

juce::Font getTooltipFont (float scale)
{
    // Below 100 % the size stays 9; above it, the size grows with the scale up to a factor of 2:
    // scale 1.5 gives 13.5, scale 3 gives 18.
    return juce::Font (scale < 1.0f ? 9.0f : 9.0f * std::min (scale, 2.0f), juce::Font::plain);
}

juce::StringArray wrapTooltipText (const juce::String& text, const juce::Font& font, int maxWidth)
{
    juce::StringArray out;
    for (const auto& sourceLine : juce::StringArray::fromLines (text))
    {
        const auto tokens = juce::StringArray::fromTokens (sourceLine.trim(), " \t", {});
        juce::StringArray words;
        for (const auto& t : tokens)
            if (t.isNotEmpty())
                words.add (t);

        if (words.isEmpty())
        {
            out.add ({});
            continue;
        }

        juce::String current;
        for (const auto& word : words)
        {
            const auto candidate = current.isEmpty() ? word : current + " " + word;
            // A line only breaks when it already holds something, so the first word on a line is
            // always kept, even when it is too wide.
            if (current.isNotEmpty() && textWidth (font, candidate) > maxWidth)
            {
                out.add (current);
                current = word;
            }
            else
            {
                current = candidate;
            }
        }
        if (current.isNotEmpty())
            out.add (current);
    }
    return out;
}

int tooltipWrapWidth (UiScale sc, int editorWidth)
{
    // The px(18) taken off here is added back by layoutTooltipBubble, and px(40) is the floor.
    return std::max (maxBubbleWidth (sc, editorWidth) - sc.px (18), sc.px (40));
}

juce::Rectangle<int> layoutTooltipBubble (const juce::StringArray& lines, const juce::Font& font, UiScale sc,
                                          juce::Rectangle<int> target, int editorWidth, int editorHeight)
{
    const auto maxWidth = maxBubbleWidth (sc, editorWidth);
    auto widest = 0;
    for (const auto& line : lines)
        widest = std::max (widest, textWidth (font, line));

    auto w = widest + sc.px (18);
    w = w < 108 ? 108 : std::min (w, maxWidth);    // the minimum does not scale
    const auto h = sc.px (6) + sc.px (7) + lines.size() * sc.px (12);

    const auto margin = sc.px (6);
    auto x = target.getX();
    // The bubble is pushed left so it ends at the right margin, then clamped; a bubble wider than
    // the space between the margins is pinned at the left margin.
    if (x + w > editorWidth - margin)
        x = editorWidth - w - margin;
    x = juce::jlimit (margin, std::max (editorWidth - w - margin, margin), x);

    auto y = target.getBottom() + sc.px (7);
    // The bubble flips above the target with the same gap; the clamp then keeps it inside the
    // window, pinning a bubble that is too tall at the top margin.
    if (y + h > editorHeight - margin)
        y = target.getY() - sc.px (7) - h;
    y = juce::jlimit (margin, std::max (editorHeight - margin - h, margin), y);

    return { x, y, w, h };
}

} // namespace vembrik
