// Where the editor puts things, at the 100 % window size (700 x 400). The
// artwork is drawn at four times that size and has to leave room for, or sit
// under, what the editor paints at these places.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik::artwork
{
    constexpr int windowWidth = 700;
    constexpr int windowHeight = 400;
    constexpr int imageScale = 4;  // image pixels per window pixel at 100 %
    constexpr int imageWidth = windowWidth * imageScale;
    constexpr int imageHeight = windowHeight * imageScale;

    // The black panel: 17.5 % to 67.5 % of the height.
    constexpr float panelTop = 0.175f * windowHeight;
    constexpr float panelBottom = 0.675f * windowHeight;
    // The scope is 136 high from y 136 at every scale, so it covers the first
    // 2 window pixels of the bottom band; nothing fine may go there.
    constexpr float scopeBottom = 136.0f + 136.0f;

    // Header: logo box and the two header buttons (LINK, SAMPLES).
    const juce::Rectangle<float> logoArea { 38.0f, 17.0f, 130.0f, 38.0f };
    const juce::Rectangle<float> linkButton { 488.0f, 24.0f, 85.0f, 23.0f };
    const juce::Rectangle<float> samplesButton { 577.0f, 24.0f, 85.0f, 23.0f };

    // Knob row: six 108-wide columns from x 24, knobs 79 across with their top
    // at 400 - 68 - 79 / 2 (integer division); the arc is drawn 2 + 6 pixels
    // inside the knob's bounds and the thumb dot 10 pixels inside the arc.
    constexpr int knobCount = 6;
    constexpr float knobSize = 79.0f;
    constexpr float knobCentreY = 293.0f + knobSize / 2.0f;
    constexpr float knobArcRadius = knobSize / 2.0f - 2.0f - 6.0f;
    constexpr float knobThumbOrbit = knobArcRadius - 10.0f;
    constexpr float knobCentreX (int index) { return 24.0f + 108.0f * (float) index + 15.0f + knobSize / 2.0f; }
    // The framework's default rotary range, clockwise from 12 o'clock.
    constexpr float knobStartAngle = 1.2f * juce::MathConstants<float>::pi;
    constexpr float knobEndAngle = 2.8f * juce::MathConstants<float>::pi;
    // Captions under the knobs; the artwork keeps this strip calm.
    constexpr float captionTop = 361.0f;
    constexpr float captionBottom = 385.0f;

    // Input and output meters: bars 4 wide, 8 apart, centred in the meter area.
    const juce::Rectangle<float> meterArea { 648.0f, 278.0f, 46.0f, 108.0f };
    constexpr float meterBarWidth = 4.0f;
    constexpr float inputMeterBarX = 648.0f + 6.0f + (46.0f - 12.0f) / 2.0f - 8.0f;
    constexpr float outputMeterBarX = inputMeterBarX + meterBarWidth + 8.0f;

    // The interface-scale grip in the bottom-right corner.
    const juce::Rectangle<float> scaleGrip { 690.0f, 390.0f, 8.0f, 8.0f };
}
