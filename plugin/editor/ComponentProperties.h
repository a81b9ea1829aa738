#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

// Component properties that the editor sets and its look-and-feels read.
namespace props
{
    inline const juce::Identifier uiScale { "uiScale" };
    inline const juce::Identifier buttonCornerSize { "buttonCornerSize" };
    inline const juce::Identifier browserSmallText { "browserSmallText" };
    inline const juce::Identifier browserBinAction { "browserBinAction" };
    inline const juce::Identifier browserPrimaryAction { "browserPrimaryAction" };
    inline const juce::Identifier browserActionAvailable { "browserActionAvailable" };
}

// The interface-scale grip is told apart from the other buttons by this ID.
inline const juce::String uiScaleButtonId { "uiScaleButton" };

// The `uiScale` property of a component, limited to 1…2 (1 when absent).
inline float getComponentUiScale (const juce::Component& c)
{
    return juce::jlimit (1.0f, 2.0f, (float) (double) c.getProperties().getWithDefault (props::uiScale, 1.0));
}

inline bool getFlagProperty (const juce::Component& c, const juce::Identifier& key, bool fallback)
{
    return (bool) c.getProperties().getWithDefault (key, fallback);
}

} // namespace vembrik
