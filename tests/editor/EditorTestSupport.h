/*
 * Builds left-button mouse events so that tests can call a component's mouse handlers directly,
 * without a real pointer or window.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik::test
{

// A left-button mouse event on `c`, as the framework would deliver it.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                                    bool dragged, int clicks = 1,
                                    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    // One timestamp serves as both the event time and the press time, and `c` is both the event
    // component and the originator, so positions need no conversion between components.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downPosition, now, clicks, dragged);
}

} // namespace vembrik::test
