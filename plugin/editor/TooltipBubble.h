#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

// The window's own tooltip: a dark bubble with the target's wrapped text,
// shown after the pointer rests for a second.
class TooltipBubble : public juce::Component
{
public:
    float bubbleScale = 1.0f;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept   { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;
};

} // namespace vembrik
