// The seat under each knob. The editor draws a knob as thin arcs and a dot
// only, so the artwork supplies the hardware: a machined cap, a dark groove
// that the value arc runs along, and a chamfered recess around it.
#pragma once

#include "Canvas.h"

namespace vembrik::artwork
{
    // Radii at 100 % window size; the arc runs along the middle of the groove.
    struct KnobSeatShape
    {
        float capRadius;     // the machined cap, holding the thumb dot
        float grooveRadius;  // outer edge of the groove floor
        float recessRadius;  // outer edge of the chamfer around the groove
    };

    KnobSeatShape knobSeatShape();

    // Paints one seat centred at (centreX, centreY), given at 100 %.
    void paintKnobSeat (Canvas& canvas, juce::Random& random, float centreX, float centreY);
}
