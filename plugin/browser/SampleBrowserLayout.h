#pragma once

#include "editor/EditorScale.h"

#include <array>
#include <optional>

namespace vembrik
{

// Where every part of the sample browser sits inside the browser's area.
struct SampleBrowserLayout
{
    juce::Rectangle<int> titleLabel, backButton, upButton, placesButton, previewButton;
    juce::Rectangle<int> addSelectedButton, addAllButton;
    juce::Rectangle<int> removeButton, clearButton, loadBinButton, cancelButton;
    std::array<juce::Rectangle<int>, 4> columns;
    juce::Rectangle<int> binLabel, binList, pathBar, binFrame;
    bool hasBin = false;
};

// Nothing is laid out (an empty optional) when the area has no size.
std::optional<SampleBrowserLayout> computeSampleBrowserLayout (juce::Rectangle<int> browserArea, UiScale scale);

} // namespace vembrik
