/*
 * Draws the window's text buttons, picking each look from component properties and the component
 * ID rather than from button subclasses. Background and text read the same brightness helper, so a
 * toggling button dims its outline and label together. The primary and bin flags choose colours
 * and an extra fill, and the availability flag fades everything. The scale grip is caught first in
 * both methods and drawn as a hover fill plus a corner triangle instead of a framed label, and all
 * sizes follow the button's uiScale property.
 */
#include "editor/ControlButtonLookAndFeel.h"

#include "editor/ComponentProperties.h"
#include "editor/EditorPalette.h"
#include "editor/FittedTextCache.h"
#include "editor/EditorScale.h"

namespace vembrik
{

namespace
{
    // Shared by background and text: toggling buttons are dim until on.
    float buttonBrightness (const juce::Button& b, bool highlighted, bool down)
    {
        // Toggle buttons give 1 when on and 0.4 when off, plus 0.15 when hovered or pressed,
        // capped at 1; e.g. an off button under the pointer gives 0.55, while an on one stays at
        // 1.
        if (b.getClickingTogglesState())
            return std::min ((highlighted || down ? 0.15f : 0.0f) + (b.getToggleState() ? 1.0f : 0.4f), 1.0f);
        // Plain buttons rest at 0.85 and reach full strength only when hovered or held.
        return highlighted || down ? 1.0f : 0.85f;
    }

    bool isScaleGrip (const juce::Button& b)     { return b.getComponentID() == uiScaleButtonId; }
    bool isPrimary (const juce::Button& b)       { return getFlagProperty (b, props::browserPrimaryAction, false); }
    bool isBinAction (const juce::Button& b)     { return getFlagProperty (b, props::browserBinAction, false); }
    // Availability defaults to true, so a button without the property draws at full strength; the
    // other two flags default to false.
    bool isAvailable (const juce::Button& b)     { return getFlagProperty (b, props::browserActionAvailable, true); }
}

void ControlButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool highlighted, bool down)
{
    const auto us = getComponentUiScale (button);
    // Line width is the scale passed through roundToEven and kept at 1 pixel or more, e.g. 1 at
    // scale 1 and 2 at scale 2.
    const auto lw = (float) std::max (roundToEven (us), 1);
    const auto bounds = button.getLocalBounds().toFloat();
    // The frame is inset by half a line on every side so the stroked outline stays inside the
    // button; its size is clamped at zero for buttons thinner than the line.
    const auto frame = juce::Rectangle<float> (bounds.getX() + lw / 2.0f, bounds.getY() + lw / 2.0f,
                                               std::max (bounds.getWidth() - lw, 0.0f),
                                               std::max (bounds.getHeight() - lw, 0.0f));

    if (isScaleGrip (button))
    {
        // Invisible until the pointer finds it, apart from its triangle.
        if (highlighted || down)
        {
            g.setColour (juce::Colour (down ? 0x2ED5BF7Au : 0x1AD5BF7Au));
            g.fillRoundedRectangle (frame, 3.0f * us);
        }
        return;
    }

    // Corner radius is the buttonCornerSize property (3 when absent) times the scale, e.g. 3
    // becomes 6 at scale 2.
    const auto corner = (float) (double) button.getProperties().getWithDefault (props::buttonCornerSize, 3.0) * us;
    const auto base = isBinAction (button) ? palette::darkRed : palette::gold;
    const auto available = isAvailable (button);
    const auto f = available ? 1.0f : 0.72f;
    const auto e = buttonBrightness (button, highlighted, down);

    auto outlineFactor = 0.48f;
    // A primary button always gets a tinted fill, stronger when hovered or pressed, and a brighter
    // outline (0.76 instead of 0.48).
    if (isPrimary (button))
    {
        g.setColour (palette::darkRed.withAlpha (opacityByte ((down ? 0.24 : (highlighted ? 0.18 : 0.09)) * f)));
        g.fillRoundedRectangle (frame, corner);
        outlineFactor = 0.76f;
    }
    else if (highlighted || down)
    {
        g.setColour (base.withAlpha (opacityByte ((down ? 0.18 : 0.1) * f)));
        g.fillRoundedRectangle (frame, corner);
    }

    const auto outlineAvailability = available ? 1.0f : 0.58f;
    // Outline alpha is availability × brightness × factor; e.g. an available plain button at rest
    // gives 1 × 0.85 × 0.48 ≈ 0.41 before opacityByte.
    g.setColour (base.withAlpha (opacityByte (outlineAvailability * e * outlineFactor)));
    g.drawRoundedRectangle (frame, corner, lw);

    if (isPrimary (button))
    {
        g.setColour (palette::copper.withAlpha (opacityByte (outlineAvailability * e * 0.32)));
        // Primary buttons also get an inner outline one line width further in, its corner shrunk
        // by the same amount and kept non-negative.
        g.drawRoundedRectangle (frame.reduced (lw), std::max (corner - lw, 0.0f), lw);
    }
}

void ControlButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto us = getComponentUiScale (button);
    const auto e = buttonBrightness (button, highlighted, down);
    const auto textAvailability = isAvailable (button) ? 1.0f : 0.62f;
    const auto colour = isPrimary (button) ? palette::primaryText : (isBinAction (button) ? palette::copper : palette::gold);
    // Text alpha is availability × brightness scaled to 0…255 and capped at 255; e.g. an
    // unavailable plain button at rest gives 0.62 × 0.85 × 255 ≈ 134.
    g.setColour (colour.withAlpha ((juce::uint8) std::min (roundToEven (textAvailability * e * 255.0f), 255)));

    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    if (isScaleGrip (button))
    {
        juce::Path triangle;
        // The triangle fills the lower-right half of the grip, inset 2 scaled pixels from each
        // edge.
        triangle.addTriangle (2.0f * us, h - 2.0f * us, w - 2.0f * us, h - 2.0f * us, w - 2.0f * us, 2.0f * us);
        g.fillPath (triangle);
        return;
    }

    const auto small = getFlagProperty (button, props::browserSmallText, false);
    g.setFont (juce::Font (us * (small ? 8.0f : 10.0f), juce::Font::bold));
    // Margins are 4 scaled pixels left and right and 1 above and below; the text box is clamped at
    // zero so a tiny button still gets a valid rectangle.
    const auto mx = roundToEven (4.0f * us), my = roundToEven (us);
    drawFittedTextCached (g, button.getButtonText().toUpperCase(),
                      { mx, my, std::max (button.getWidth() - 2 * mx, 0), std::max (button.getHeight() - 2 * my, 0) },
                      juce::Justification::centred, 1, 0.75f);
}

} // namespace vembrik
