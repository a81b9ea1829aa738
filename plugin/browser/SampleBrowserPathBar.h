#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vembrik
{

// The bar under the browser's columns that shows the current folder; a click
// opens the menu of its ancestors.
class SampleBrowserPathBar : public juce::Component
{
public:
    void setPathText (const juce::String& text);
    const juce::String& getPathText() const noexcept   { return pathText; }

    std::function<void()> onClick;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::String pathText;
};

} // namespace vembrik
