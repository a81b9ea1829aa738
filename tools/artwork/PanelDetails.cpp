/*
 * Draws the vector finishing touches over the textured background, in window units where
 * imagePixel is one pixel of the image rendered at imageScale. Each public function draws straight
 * into the Graphics context it is given and depends on no other, sharing only the gold and cream
 * colours, the fillVerticalFade and hexagon helpers, and the layout constants from FaceplateLayout
 * and KnobSeat. Later calls paint over earlier ones, so the caller's order decides what ends up on
 * top. drawScrews takes a Random so each socket's angle comes from the caller's random stream.
 */
#include "PanelDetails.h"
#include "FaceplateLayout.h"
#include "KnobSeat.h"

namespace vembrik::artwork
{
    namespace
    {
        const juce::Colour gold (0xFFD5BF7A);
        const juce::Colour cream (0xFFF6F1E2);
        // One image pixel in window units: at an imageScale of 2 this is 0.5, so hairlines sized
        // in imagePixel stay one rendered pixel thick whatever the scale.
        constexpr float imagePixel = 1.0f / (float) imageScale;

        // Fills a full-width strip from top to bottom; the gradient's x is pinned at 0 on both
        // ends, so the colour depends only on y.
        void fillVerticalFade (juce::Graphics& g, float top, float bottom, juce::Colour from, juce::Colour to)
        {
            g.setGradientFill (juce::ColourGradient (from, 0.0f, top, to, 0.0f, bottom, false));
            g.fillRect (juce::Rectangle<float> (0.0f, top, (float) windowWidth, bottom - top));
        }

        // Corners lie on a circle of the given radius; angle turns the first corner, and since the
        // shape repeats every sixty degrees, larger angles repeat earlier orientations.
        juce::Path hexagon (juce::Point<float> centre, float radius, float angle)
        {
            juce::Path path;
            for (int corner = 0; corner < 6; ++corner)
            {
                // Corners are spaced 2π/6 apart starting at angle itself, so corner 0 sits at
                // angle and corner 3 directly opposite.
                const auto a = angle + juce::MathConstants<float>::twoPi * (float) corner / 6.0f;
                const auto point = centre + juce::Point<float> (std::cos (a), std::sin (a)) * radius;
                if (corner == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }
            path.closeSubPath();
            return path;
        }

        // Paints in three layers, back to front: counterbore, domed head, hex socket; each layer
        // covers the middle of the one before, so reordering them would hide parts.
        void drawScrew (juce::Graphics& g, juce::Point<float> centre, float angle)
        {
            constexpr float radius = 4.6f;
            // circle(r) is the bounding square of a circle of radius r around the screw, e.g. r =
            // 4.6 gives a 9.2-unit square.
            const auto circle = [&] (float r) { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre); };

            // Counterbore: a dark ring whose lower edge catches the light.
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillEllipse (circle (radius + 0.9f));
            // The gradient runs from transparent at the centre to faint white just below the head,
            // so the stroked ring shows only on its lower side.
            g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, centre.x, centre.y,
                                                     juce::Colours::white.withAlpha (0.18f), centre.x, centre.y + radius + 1.0f, false));
            g.drawEllipse (circle (radius + 0.75f), 0.4f);

            // Domed head, lit from above and a little to the left, with a bright rim.
            juce::ColourGradient head (juce::Colour (0xFF9A958C), centre.x - radius * 0.35f, centre.y - radius * 0.6f,
                                       juce::Colour (0xFF1A1917), centre.x + radius * 0.5f, centre.y + radius * 1.1f, true);
            // Mid-tone halfway through the radial gradient (last argument true), whose bright
            // centre is offset up and left of the screw, so the head shades from highlight to dark
            // edge in two steps.
            head.addColour (0.5, juce::Colour (0xFF4C4943));
            g.setGradientFill (head);
            g.fillEllipse (circle (radius));
            // White at the top fading out just below the centre, so only the upper part of the rim
            // ring lights up.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), centre.x, centre.y - radius,
                                                     juce::Colours::transparentWhite, centre.x, centre.y + radius * 0.3f, false));
            g.drawEllipse (circle (radius - 0.15f), 0.3f);

            // Hex socket: dark, with its lower walls lit.
            const auto socket = hexagon (centre, radius * 0.42f, angle);
            g.setColour (juce::Colour (0xFF0A0A09));
            g.fillPath (socket);
            // Transparent at the socket's top, brightest at its bottom: the stroked outline lights
            // only the lower walls.
            g.setGradientFill (juce::ColourGradient (juce::Colours::transparentWhite, centre.x, centre.y - radius * 0.42f,
                                                     juce::Colours::white.withAlpha (0.28f), centre.x, centre.y + radius * 0.42f, false));
            g.strokePath (socket, juce::PathStrokeType (0.3f));
        }
    }

    // Everything spans the full window width, working downwards from the top edge to the bottom
    // edge of the window.
    void drawPanelFrame (juce::Graphics& g)
    {
        // A catch of light along the very top edge of the plate.
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) windowWidth, imagePixel));

        // Above the panel: a shadow falls towards it, then a gold hairline and
        // a dark step down into the panel.
        fillVerticalFade (g, panelTop - 5.0f, panelTop - 0.75f, juce::Colours::transparentBlack, juce::Colours::black.withAlpha (0.45f));
        g.setColour (gold.withAlpha (0.50f));
        // Two image pixels tall, ending exactly where the 0.75-unit black step begins, so it
        // overlaps the last of the shadow fade.
        g.fillRect (juce::Rectangle<float> (0.0f, panelTop - 0.75f - 2.0f * imagePixel, (float) windowWidth, 2.0f * imagePixel));
        g.setColour (juce::Colours::black);
        g.fillRect (juce::Rectangle<float> (0.0f, panelTop - 0.75f, (float) windowWidth, 0.75f));

        // Below the panel, past the 2 pixels the scope covers: the mirror image,
        // with the plate's edge catching the light.
        g.setColour (juce::Colours::black);
        // Black from panelBottom to half a unit past scopeBottom; the scope covers the part
        // nearest the panel.
        g.fillRect (juce::Rectangle<float> (0.0f, panelBottom, (float) windowWidth, scopeBottom - panelBottom + 0.5f));
        g.setColour (gold.withAlpha (0.50f));
        // The hairline starts where the black ends, and a one-image-pixel highlight sits directly
        // beneath it.
        g.fillRect (juce::Rectangle<float> (0.0f, scopeBottom + 0.5f, (float) windowWidth, 2.0f * imagePixel));
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (juce::Rectangle<float> (0.0f, scopeBottom + 0.5f + 2.0f * imagePixel, (float) windowWidth, imagePixel));
        // Starts 0.75 below the black's end, mirroring the step above the panel, and fades out
        // over 4.75 units.
        fillVerticalFade (g, scopeBottom + 1.25f, scopeBottom + 6.0f, juce::Colours::black.withAlpha (0.35f), juce::Colours::transparentBlack);

        // The bottom edge of the plate.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // Darkens the last image-pixel row of the window.
        g.fillRect (juce::Rectangle<float> (0.0f, (float) windowHeight - imagePixel, (float) windowWidth, imagePixel));
    }

    void drawKnobScales (juce::Graphics& g)
    {
        // Eleven dots just outside each recess along the rotary range; the end
        // dots are larger. They stay above the captions.
        const auto orbit = knobSeatShape().recessRadius + 1.3f;
        constexpr int steps = 10;
        for (int knob = 0; knob < knobCount; ++knob)
            for (int step = 0; step <= steps; ++step)
            {
                // Eleven evenly spaced angles: step 5 lands halfway between knobStartAngle and
                // knobEndAngle.
                const auto angle = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) step / (float) steps;
                const auto isEnd = step == 0 || step == steps;
                const auto dotRadius = isEnd ? 0.75f : 0.5f;
                // Angles run clockwise from straight up: x adds sin, y subtracts cos, so an angle
                // of 0 puts the dot directly above the knob centre.
                const juce::Point<float> at { knobCentreX (knob) + orbit * std::sin (angle), knobCentreY - orbit * std::cos (angle) };
                g.setColour (juce::Colours::black.withAlpha (0.6f));
                // A dark dot 0.3 units higher sits under each cream dot, leaving a thin shadow at
                // its top edge like an engraving.
                g.fillEllipse (juce::Rectangle<float> (2.0f * dotRadius, 2.0f * dotRadius).withCentre (at.translated (0.0f, -0.3f)));
                g.setColour (cream.withAlpha (isEnd ? 0.42f : 0.26f));
                g.fillEllipse (juce::Rectangle<float> (2.0f * dotRadius, 2.0f * dotRadius).withCentre (at));
            }
    }

    void drawMeterWell (juce::Graphics& g)
    {
        // A slot behind the two bars and their "I"/"O" captions.
        const juce::Rectangle<float> well { inputMeterBarX - 3.5f, meterArea.getY() + 1.5f,
                                            outputMeterBarX + meterBarWidth + 3.5f - (inputMeterBarX - 3.5f), meterArea.getHeight() - 1.0f };
        constexpr float corner = 3.0f;

        g.setColour (juce::Colours::white.withAlpha (0.09f));
        // Drawn first and half a unit lower, so once the fill covers it only its lower lip shows
        // as a highlight.
        g.drawRoundedRectangle (well.translated (0.0f, 0.5f), corner, 0.5f);
        g.setColour (juce::Colour (0xFF080807));
        g.fillRoundedRectangle (well, corner);
        // Inner shadow: black at 0.8 alpha at the well's top, fading out within 4 units.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.8f), 0.0f, well.getY(),
                                                 juce::Colours::transparentBlack, 0.0f, well.getY() + 4.0f, false));
        g.fillRoundedRectangle (well, corner);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (well, corner, 0.5f);

        // dB marks between the bars: 0, -6, -12, -24 and -48 on the meters'
        // 68 dB scale, which spans the 94-pixel bar from 4 below the area's top.
        const auto barTop = meterArea.getY() + 4.0f;
        constexpr float barHeight = 94.0f;
        const auto markX = inputMeterBarX + meterBarWidth + 2.5f;
        for (const auto decibels : { 0.0f, -6.0f, -12.0f, -24.0f, -48.0f })
        {
            // Maps decibels linearly onto the bar: -6 dB lands 94 × 6/68 ≈ 8.3 below barTop, -48
            // dB about 66.4 below.
            const auto y = barTop + barHeight * (-decibels / 68.0f);
            g.setColour (cream.withAlpha (decibels == 0.0f ? 0.40f : 0.22f));
            // Two image pixels tall centred on y, three units wide.
            g.fillRect (juce::Rectangle<float> (markX, y - imagePixel, 3.0f, 2.0f * imagePixel));
        }
    }

    void drawTagline (juce::Graphics& g)
    {
        // Engraved beside the logo, on the wordmark's baseline, after a hairline.
        const auto baseline = logoArea.getY() + 25.6f * logoArea.getHeight() / 39.0f;
        const auto left = logoArea.getRight() + 12.0f;
        g.setColour (gold.withAlpha (0.35f));
        // A vertical hairline two image pixels wide, 12 units tall, ending on the baseline.
        g.fillRect (juce::Rectangle<float> (left, baseline - 12.0f, imagePixel * 2.0f, 12.0f));

        juce::Font font (juce::Font::getDefaultSansSerifFontName(), 8.0f, juce::Font::plain);
        font.setExtraKerningFactor (0.36f);
        juce::GlyphArrangement glyphs;
        // The text becomes a Path so the same outlines can be filled three times with different
        // offsets.
        glyphs.addLineOfText (font, "DRUM TRIGGER", left + 9.0f, baseline);
        juce::Path text;
        glyphs.createPath (text);

        // A faint light copy one image pixel lower and a dark copy one higher, then the body on
        // top, so the letters read as cut in.
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.fillPath (text, juce::AffineTransform::translation (0.0f, imagePixel));
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (text, juce::AffineTransform::translation (0.0f, -imagePixel));
        g.setColour (juce::Colour (0xFF8A8478));
        g.fillPath (text);
    }

    void drawScrews (juce::Graphics& g, juce::Random& random)
    {
        // Two screws hold the header plate, centred in its height.
        const auto y = panelTop / 2.0f;
        for (const auto x : { 14.0f, (float) windowWidth - 14.0f })
            drawScrew (g, { x, y }, random.nextFloat() * juce::MathConstants<float>::pi);
    }
}
