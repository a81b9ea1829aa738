#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace vembrik
{

inline constexpr std::array<const char*, 3> uiScalePresetTexts { "100%", "150%", "200%" };

// The three preset rows of the interface-scale call-out, in content coordinates.
std::array<juce::Rectangle<int>, 3> uiScaleCalloutRows (float scale, juce::Rectangle<int> contentBounds);

// The call-out's size for a scale: 76 x 78 at 100 %.
juce::Rectangle<int> uiScaleCalloutSize (float scale);

// The rows of the interface-scale call-out: the current preset highlighted,
// the one under the pointer shaded; a click chooses.
class UiScaleCalloutContent : public juce::Component
{
public:
    UiScaleCalloutContent (int selected, float scaleFactor);
    ~UiScaleCalloutContent() override;

    std::function<void (int)> onSelect;
    std::function<void()> onClosed;

    int getHoverIndex() const noexcept        { return hoverIndex; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    int rowAt (juce::Point<int> p) const;
    void setHover (int index);

    int selectedIndex = 0, hoverIndex = -1;
    float scale = 1.0f;
};

} // namespace vembrik
