#pragma once

#include "browser/SampleBrowserLayout.h"
#include "browser/SampleBrowserPathBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace vembrik
{

// The browser's child components of the window, added hidden and shown while
// the browser is open.
struct SampleBrowserComponents
{
    juce::Label titleLabel { {}, "LOAD SAMPLES" };
    SampleBrowserPathBar pathBar;
    juce::TextButton backButton { "<" }, upButton { "UP" }, placesButton { "PLACES" }, previewButton { "PREVIEW" };
    std::array<juce::ListBox, 4> columnLists;
    juce::TextButton addSelectedButton { "ADD >" }, addAllButton { "ADD ALL" };
    juce::TextButton removeButton { "< REMOVE" }, clearButton { "CLEAR" }, loadBinButton { "LOAD" }, cancelButton { "CANCEL" };
    juce::Label binLabel { {}, "BIN" };
    juce::ListBox binList { "SampleBrowserBin" };

    SampleBrowserComponents();

    // Every component in the order the window adds them.
    std::vector<juce::Component*> all();
    std::vector<juce::TextButton*> buttons();

    void applyLayout (const SampleBrowserLayout& layout);
};

} // namespace vembrik
