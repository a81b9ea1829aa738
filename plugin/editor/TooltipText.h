#pragma once

#include "editor/EditorScale.h"

#include <juce_graphics/juce_graphics.h>

namespace vembrik
{

// What the pointer rests on: a stable id, the text, and the region the
// bubble is placed against.
struct TooltipTarget
{
    juce::String id;
    juce::String text;
    juce::Rectangle<int> bounds;
};

// Plain 9·s (9 below 100 %, at most 18).
juce::Font getTooltipFont (float scale);

// Greedy word wrap at spaces and tabs; a word wider than the maximum stays
// whole on its own line, an empty source line stays an empty line.
juce::StringArray wrapTooltipText (const juce::String& text, const juce::Font& font, int maxWidth);

// The bubble's bounds for a text next to its target inside the window:
// below the target, above it when it would pass the bottom.
juce::Rectangle<int> layoutTooltipBubble (const juce::StringArray& lines, const juce::Font& font, UiScale scale,
                                          juce::Rectangle<int> target, int editorWidth, int editorHeight);

// The wrap width used for a bubble at most `maxWidth` wide.
int tooltipWrapWidth (UiScale scale, int editorWidth);

} // namespace vembrik
