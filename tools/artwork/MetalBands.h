// The textured top and bottom bands: horizontally brushed, warm dark metal.
#pragma once

#include "Canvas.h"

namespace vembrik::artwork
{
    // The plain colour of the metal before texture and light.
    Rgb metalBaseColour();

    // Fills image rows [top, bottom) with brushed metal lit from above.
    void paintBrushedBand (Canvas& canvas, juce::Random& random, int top, int bottom);

    // Darkens the bands towards the window's edges and corners; rows inside
    // [keepTop, keepBottom) are left alone so the black panel stays black.
    void applyVignette (Canvas& canvas, int keepTop, int keepBottom);
}
