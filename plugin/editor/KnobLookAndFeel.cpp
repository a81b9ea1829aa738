/*
 * Draws the rotary knobs and formats their hover readout. drawRotarySlider takes the hover and
 * overlay amounts from the slider when it is an AnimatedKnobSlider. It strokes a full-range track
 * arc, a value arc and a thumb dot. While hovered, it adds a framed box with the value text,
 * tidied by tidyKnobReadout and drawn through the fitted-text cache.
 */
#include "editor/KnobLookAndFeel.h"

#include "editor/AnimatedKnobSlider.h"
#include "editor/ComponentProperties.h"
#include "editor/EditorPalette.h"
#include "editor/FittedTextCache.h"
#include "editor/EditorScale.h"

#include <cmath>

namespace vembrik
{

// Finds the first digit or sign and extends across digits and at most one '.' or ',' separator. It
// rounds that number to one decimal and keeps the text on either side. So "3,0 ms" becomes "3.0",
// then "3", giving "3 ms", and "12.46 dB" gives "12.5 dB".
juce::String tidyKnobReadout (const juce::String& input)
{
    const auto text = input.trim();
    const auto length = text.length();

    auto start = -1;
    for (int i = 0; i < length; ++i)
    {
        const auto c = text[i];
        if (juce::CharacterFunctions::isDigit (c) || c == '+' || c == '-')
        {
            start = i;
            break;
        }
    }
    if (start < 0)
        return text;

    // A leading sign is consumed before the digit scan, so a lone "+" or "-" leaves digitSeen
    // false and the text is returned unchanged.
    auto end = start + ((text[start] == '+' || text[start] == '-') ? 1 : 0);
    auto separatorSeen = false, digitSeen = false;
    for (; end < length; ++end)
    {
        const auto c = text[end];
        if (juce::CharacterFunctions::isDigit (c))
            digitSeen = true;
        else if ((c == '.' || c == ',') && ! separatorSeen)
            separatorSeen = true;
        else
            break;
    }
    if (! digitSeen)
        return text;

    const auto number = text.substring (start, end).replaceCharacter (',', '.');
    auto tidy = juce::String (number.getDoubleValue(), 1);
    if (tidy.endsWith (".0"))
        tidy = tidy.dropLastCharacters (2);
    if (tidy == "-0")
        tidy = "0";

    return text.substring (0, start) + tidy + text.substring (end);
}

void KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    const auto us = getComponentUiScale (slider);
    auto h = 1.0f, v = 0.0f;
    // A slider that is not an AnimatedKnobSlider draws as fully hovered with no overlay, so it
    // always shows the readout.
    if (auto* knob = dynamic_cast<AnimatedKnobSlider*> (&slider))
    {
        h = juce::jlimit (0.0f, 1.0f, knob->hoverAmount);
        v = juce::jlimit (0.0f, 1.0f, knob->overlayAmount);
    }

    // Brighter under the pointer; dark red while the knob owns the velocity overlay.
    const auto b = 0.4f + 0.6f * h;
    // At full hover the track alpha is 85 and the value arc is opaque. At zero hover b is 0.4,
    // giving alphas of 34 and 102.
    const auto trackAlpha = (juce::uint8) std::min (roundToEven (b * 85.0f), 255);
    const auto valueAlpha = (juce::uint8) std::min (roundToEven (b * 255.0f), 255);
    const auto track = palette::gold.withAlpha (trackAlpha).interpolatedWith (palette::knobOverlayTrack.withAlpha (trackAlpha), v);
    const auto value = palette::gold.withAlpha (valueAlpha).interpolatedWith (palette::knobOverlayValue.withAlpha (valueAlpha), v);

    const auto m = 2.0f * us;
    const auto iw = std::max ((float) width - 2.0f * m, 0.0f);
    const auto ih = std::max ((float) height - 2.0f * m, 0.0f);
    const auto cx = (float) x + m + iw / 2.0f;
    const auto cy = (float) y + m + ih / 2.0f;
    // The arc sits 6·us inside the inset box, clamped at zero so very small knobs collapse rather
    // than invert.
    const auto r = std::max (std::min (iw, ih) / 2.0f - 6.0f * us, 0.0f);
    const auto lw = (float) std::max (roundToEven (us), 1);
    const juce::PathStrokeType stroke (lw, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path trackArc;
    trackArc.addCentredArc (cx, cy, r, r, 0.0f, startAngle, endAngle, true);
    g.setColour (track);
    g.strokePath (trackArc, stroke);

    // The value angle is linear in sliderPos: 0 gives startAngle and 1 gives endAngle.
    const auto a = startAngle + sliderPos * (endAngle - startAngle);
    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, r, r, 0.0f, startAngle, a, true);
    g.setColour (value);
    g.strokePath (valueArc, stroke);

    const auto thumbRadius = 2.75f * us;
    // The thumb dot sits 10·us inside the arc, on the value angle, and is filled in the value
    // arc's colour.
    const auto thumbDistance = std::max (r - 10.0f * us, 0.0f);
    const auto thumb = juce::Point<float> (cx, cy).getPointOnCircumference (thumbDistance, a);
    g.fillEllipse (thumb.x - thumbRadius, thumb.y - thumbRadius, 2.0f * thumbRadius, 2.0f * thumbRadius);

    // Without hover, the readout box and its text are skipped.
    if (h <= 0.001f)
        return;

    // A 34 by 16 unit box centred on the knob; the text is drawn at full width (scale 1.0) on a
    // single line.
    const juce::Rectangle<float> box (cx - 17.0f * us, cy - 8.0f * us, 34.0f * us, 16.0f * us);
    g.setColour (palette::gold.interpolatedWith (palette::knobOverlayValue, v)
                     .withAlpha ((juce::uint8) std::min (roundToEven (h * 0.4f * 255.0f), 255)));
    g.drawRoundedRectangle (box, 4.0f * us, lw);

    g.setColour (palette::gold.interpolatedWith (juce::Colours::white, v)
                     .withAlpha ((juce::uint8) std::min (roundToEven (h * 255.0f), 255)));
    g.setFont (juce::Font (10.0f * us, juce::Font::plain));
    drawFittedTextCached (g, tidyKnobReadout (slider.getTextFromValue (slider.getValue())), box.toNearestInt(),
                      juce::Justification::centred, 1, 1.0f);
}

} // namespace vembrik
