/*
 * Renders the background in two passes driven by one Random seeded from the argument. The first
 * pass paints float pixels and the second draws vectors on the converted image. Knob seats blend
 * over the band colour already beneath them, so they must follow the bands, and the vignette then
 * darkens both. Each step consumes random numbers in turn, so reordering calls changes the picture
 * for a given seed.
 */
#include "Background.h"
#include "Canvas.h"
#include "FaceplateLayout.h"
#include "KnobSeat.h"
#include "MetalBands.h"
#include "PanelDetails.h"

namespace vembrik::artwork
{
    juce::Image renderBackground (juce::int64 seed)
    {
        juce::Random random (seed);
        Canvas canvas (imageWidth, imageHeight);

        // The panel rows stay at the canvas's initial pure black.
        const auto panelTopRow = juce::roundToInt (panelTop * imageScale);
        const auto panelBottomRow = juce::roundToInt (panelBottom * imageScale);
        // With panelTop 70 and panelBottom 270 at scale 4, the bands cover image rows 0 to 279 and
        // 1080 to 1599.
        paintBrushedBand (canvas, random, 0, panelTopRow);
        paintBrushedBand (canvas, random, panelBottomRow, imageHeight);

        for (int knob = 0; knob < knobCount; ++knob)
            paintKnobSeat (canvas, random, knobCentreX (knob), knobCentreY);

        applyVignette (canvas, panelTopRow, panelBottomRow);

        auto image = canvas.toImage();
        {
            juce::Graphics g (image);
            // The scale lets the drawing functions work in window units, as the layout constants
            // are.
            g.addTransform (juce::AffineTransform::scale ((float) imageScale));
            // Nothing of the frame may reach into the panel.
            g.excludeClipRegion (juce::Rectangle<float> (0.0f, panelTop, (float) windowWidth, panelBottom - panelTop).toNearestInt());
            drawPanelFrame (g);
            drawKnobScales (g);
            drawMeterWell (g);
            drawTagline (g);
            drawScrews (g, random);
        }
        return image;
    }
}
