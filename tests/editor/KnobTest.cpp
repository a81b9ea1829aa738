/*
 * Tests knob helpers without a window. tidyKnobReadout rewrites the first number in a readout
 * string, and AnimatedKnobSlider decides whether a press counts as a click or a drag.
 */
#include "EditorTestSupport.h"
#include "editor/AnimatedKnobSlider.h"
#include "editor/KnobLookAndFeel.h"

#include <gtest/gtest.h>

using namespace vembrik;

TEST (KnobReadout, TidiesTheFirstNumberToOneDecimal)
{
    // Each case passes a raw readout in and expects the tidied text back. Text that has no number
    // before it or after it is kept, while surrounding blanks are trimmed.
    const std::pair<const char*, const char*> cases[] = {
        { "15 ms", "15 ms" },
        { "20.0kHz", "20kHz" },
        { "-0.0 dB", "0 dB" },
        { "-0.04 dB", "0 dB" },
        { "12.35 dB", "12.3 dB" },       // the value 12.35 is stored a little below
        { "37.5 %", "37.5 %" },
        { "58Hz", "58Hz" },
        { "-35", "-35" },
        { "  50  ", "50" },
        { "+3,5 dB", "3.5 dB" },         // a comma reads as a point
        { "Off", "Off" },
        { "- dB", "- dB" },              // a sign without digits is no number
        { "x 1.5.5", "x 1.5.5" },        // only one point belongs to the number: "1.5" then ".5"
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (tidyKnobReadout (in), juce::String (out)) << in;
}

namespace
{
    // The release offset from the press, and whether that press must fire onKnobClick.
    struct ClickCase { float dx, dy; bool isClick; };
}

TEST (AnimatedKnobSlider, APressThatMovesAtMostThreePixelsIsAClick)
{
    // The distance is rounded to the nearest pixel before it is compared with 3. For example, (2,
    // 2) gives 2.83, which rounds to 3 and is a click, while (3, 2) gives 3.61, which rounds to 4
    // and is not.
    const ClickCase cases[] = {
        { 0, 0, true }, { 3, 0, true }, { 2.5f, 0, true }, { 2, 2, true },     // 2.83 rounds to 3
        { 4, 0, false }, { 3, 2, false }, { 0, 3.5f, false },                  // 3.5 rounds to 4
    };

    for (const auto& c : cases)
    {
        AnimatedKnobSlider knob;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5, juce::dontSendNotification);
        knob.setBounds (0, 0, 79, 79);
        int clicks = 0;
        knob.onKnobClick = [&] (AnimatedKnobSlider&) { ++clicks; };

        const juce::Point<float> down { 40, 40 }, up { 40 + c.dx, 40 + c.dy };
        knob.mouseDown (test::mouseEvent (knob, down, down, false));
        // A drag event is sent only when the pointer moved, and the release is then flagged as
        // dragged, as a real drag would deliver it.
        if (c.dx != 0 || c.dy != 0)
            knob.mouseDrag (test::mouseEvent (knob, up, down, true));
        knob.mouseUp (test::mouseEvent (knob, up, down, c.dx != 0 || c.dy != 0));

        EXPECT_EQ (clicks, c.isClick ? 1 : 0) << "moved " << c.dx << ", " << c.dy;
    }
}
