/*
 * Renders a mock-up of the editor window at a given interface scale: the background is stretched
 * to the scaled window, the logo SVG is drawn into logoArea, then fixed example controls are
 * painted over them. The draw functions share a Mock holding the Graphics context and the scale s;
 * coordinates are written in 100 % window units and multiplied by s, either through scaled() or by
 * hand. Later functions paint over earlier ones. All values shown (levels, knob settings, labels)
 * are fixed, so every run gives the same picture.
 */
#include "Preview.h"
#include "FaceplateLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik::artwork
{
    namespace
    {
        const juce::Colour gold (0xFFD5BF7A);
        const juce::Colour darkRed (0xFF8F2F2F);

        // line() gives a 1-unit stroke at 100 % and 2 units at any larger scale, so 1.5 and 2 both
        // get 2.
        struct Mock
        {
            juce::Graphics& g;
            float s;
            float line() const { return s > 1.0f ? 2.0f : 1.0f; }
            juce::Rectangle<float> scaled (juce::Rectangle<float> r) const { return r * s; }
        };

        void drawMatrix (const Mock& m)
        {
            const auto gap = 2.0f * m.s;
            // Five rows and six gaps share 66 units less 8 of padding: at s = 1, (66 - 8 - 12) / 5
            // = 9.2 units per cell, and width 1.62 × 9.2 ≈ 14.9.
            const auto cellHeight = (66.0f * m.s - 8.0f * m.s - 6.0f * gap) / 5.0f;
            const auto cellWidth = 1.62f * cellHeight;
            const auto left = 6.0f * m.s, top = 70.0f * m.s + 4.0f * m.s;
            // Rows counted from the top: column c has rows 0 to rowsLoaded[c] - 1 shown as loaded.
            const int rowsLoaded[] { 3, 4, 4, 5, 5, 5, 4, 4, 3, 3, 2, 2 };

            for (int column = 0; column < 12; ++column)
                for (int row = 0; row < 5; ++row)
                {
                    const juce::Rectangle<float> cell { left + gap + (float) column * (gap + cellWidth),
                                                        top + gap + (float) row * (gap + cellHeight), cellWidth, cellHeight };
                    m.g.setColour (juce::Colour (0xFF06080C));
                    m.g.fillRect (cell);
                    if (row < rowsLoaded[column])
                    {
                        // Colour slides from gold in column 0 to darkRed in column 11.
                        const auto colour = gold.interpolatedWith (darkRed, (float) column / 11.0f);
                        m.g.setColour (colour.withAlpha (0.28f));
                        m.g.fillRect (cell.reduced (0.8f * m.s));
                        m.g.setColour (colour.withAlpha (0.85f));
                    }
                    else
                    {
                        m.g.setColour (juce::Colour (0xFF1E222A));
                    }
                    // Every cell gets an outline, in the colour chosen by the branch above.
                    m.g.drawRect (cell, m.line());
                }
        }

        void drawIndicators (const Mock& m)
        {
            const auto curve = m.scaled ({ 214, 76, 116, 54 });
            m.g.setColour (juce::Colour (0xFF2B4F63));
            m.g.drawRoundedRectangle (curve, 3.0f * m.s, m.line());
            m.g.setColour (juce::Colour (0xCC86C1D9));
            m.g.setFont (juce::Font (8.0f * m.s));
            // The title occupies an 8-unit strip at the top of the box.
            m.g.drawFittedText ("VEL CURVE", curve.withHeight (8.0f * m.s).toNearestInt(), juce::Justification::centred, 1);
            juce::Path plot;
            plot.startNewSubPath (curve.getX() + 8 * m.s, curve.getBottom() - 7 * m.s);
            // Rises from near the bottom-left to 19 units below the top-right, with the control
            // point low in the middle so the curve starts flat and steepens.
            plot.quadraticTo (curve.getCentreX(), curve.getBottom() - 12 * m.s, curve.getRight() - 8 * m.s, curve.getY() + 19 * m.s);
            m.g.setColour (juce::Colour (0xFF86C1D9));
            m.g.strokePath (plot, juce::PathStrokeType (m.line()));

            const char* labels[] { "RR CYCLE", "RESET", "PHASE", "LINK SOFT", "HPF 60", "LPF 12k", "WAVE", "INST-3F2A" };
            for (int i = 0; i < 8; ++i)
            {
                // Eight cells in a 4 × 2 grid: i % 4 picks the column, 89 apart, i / 4 the row, 29
                // apart; i = 5 gives x 424, y 105.
                const juce::Rectangle<float> cell { 335.0f + (float) (i % 4) * 89.0f, 76.0f + (float) (i / 4) * 29.0f, 85.0f, 25.0f };
                m.g.setColour (juce::Colour (0xFF06080C));
                m.g.fillRoundedRectangle (m.scaled (cell), 3.0f * m.s);
                m.g.setColour (juce::Colour (0xFF1E222A));
                m.g.drawRoundedRectangle (m.scaled (cell), 3.0f * m.s, m.line());
                m.g.setColour (juce::Colour (0xFF86C1D9));
                m.g.setFont (juce::Font (9.0f * m.s));
                m.g.drawFittedText (labels[i], m.scaled (cell).toNearestInt(), juce::Justification::centred, 1);
            }
        }

        void drawScope (const Mock& m)
        {
            const auto area = m.scaled ({ 0, 136, 700, 136 });
            m.g.setColour (juce::Colour (0xFF0F1721));
            m.g.fillRect (area);
            const auto cy = area.getCentreY(), h2 = area.getHeight() / 2.0f;
            juce::Path envelope;
            envelope.startNewSubPath (0.0f, cy);
            std::vector<float> levels;
            for (int x = 0; x < (int) area.getWidth(); ++x)
            {
                // t is back in window units, so the envelope's shape is the same at every scale.
                const auto t = (float) x / m.s;
                // A hit every 118 units; the +40 offset puts the first at t = 78.
                const auto sinceHit = std::fmod (t + 40.0f, 118.0f);
                // A floor of 0.02 plus a burst decaying over 14 units, scaled by a slow sine
                // between 0.6 and 1.0; just after a hit the level is at most 0.82.
                levels.push_back (0.02f + 0.8f * std::exp (-sinceHit / 14.0f) * (0.6f + 0.4f * std::sin (t * 0.05f)));
            }
            // Upper edge left to right, then the lower edge right to left, so the closed path is
            // one shape mirrored about cy.
            for (size_t x = 0; x < levels.size(); ++x)
                envelope.lineTo ((float) x, cy - levels[x] * h2);
            for (size_t x = levels.size(); x-- > 0;)
                envelope.lineTo ((float) x, cy + levels[x] * h2);
            envelope.closeSubPath();
            m.g.setColour (juce::Colour (0x38F6F1E2));
            m.g.fillPath (envelope);
            m.g.setColour (juce::Colour (0xEBFFA24B));
            for (const auto sign : { -1.0f, 1.0f })
                m.g.fillRect (juce::Rectangle<float> (0.0f, cy + sign * 0.55f * h2, area.getWidth(), juce::jmax (1.0f, 1.1f * m.s)));
        }

        void drawMeters (const Mock& m)
        {
            const auto area = m.scaled (meterArea);
            const auto barHeight = area.getHeight() - 8.0f * m.s - 6.0f * m.s;
            // Twenty segments and nineteen 1.5-unit gaps share the bar height.
            const auto segment = (barHeight - 19.0f * 1.5f * m.s) / 20.0f;
            const float levels[] { -9.0f, -15.0f };
            for (int bar = 0; bar < 2; ++bar)
            {
                const auto x = (bar == 0 ? inputMeterBarX : outputMeterBarX) * m.s;
                // Decibels become a fraction of a 68 dB range: -9 gives 59/68 ≈ 0.87, -15 gives
                // 53/68 ≈ 0.78.
                const auto fraction = (levels[bar] + 68.0f) / 68.0f;
                for (int i = 0; i < 20; ++i)
                {
                    // Each segment fades in over 0.0875 of the range: with fraction 0.8676,
                    // segment 17 gets (0.8676 - 0.85 + 0.0375) / 0.0875 ≈ 0.63 and segment 18 ≈
                    // 0.06.
                    const auto fill = juce::jlimit (0.0f, 1.0f, (fraction - (float) i / 20.0f + 0.0375f) / 0.0875f);
                    m.g.setColour (juce::Colour (0xFF0D1623).interpolatedWith (gold, fill).withMultipliedAlpha (0.1f + 0.9f * fill));
                    // Segment i counts up from the bar's bottom: its top is (i + 1) segments plus
                    // i gaps above the bottom.
                    m.g.fillRect (x, area.getY() + 4.0f * m.s + barHeight - (float) (i + 1) * segment - (float) i * 1.5f * m.s,
                                  4.0f * m.s, segment);
                }
                m.g.setColour (juce::Colour (0xF2D7D7D7));
                m.g.setFont (juce::Font (9.0f * m.s));
                // The caption sits 3 units below the bar, a little wider than the 4-unit bar.
                m.g.drawFittedText (bar == 0 ? "I" : "O", juce::Rectangle<float> (x - 2.0f * m.s, area.getY() + 4.0f * m.s + barHeight + 3.0f * m.s,
                                                                                  8.0f * m.s, 6.0f * m.s).toNearestInt(),
                                    juce::Justification::centred, 1);
            }
        }

        void drawKnobs (const Mock& m)
        {
            const float values[] { 0.45f, 0.7f, 0.2f, 0.5f, 1.0f, 0.62f };
            const char* captions[] { "THRESHOLD", "DEPTH", "HOLD", "LEVELING", "MIX", "OUTPUT" };
            const auto radius = knobArcRadius * m.s;
            for (int knob = 0; knob < knobCount; ++knob)
            {
                const juce::Point<float> centre { knobCentreX (knob) * m.s, knobCentreY * m.s };
                // Knob 1 alone is drawn as hovered, at full brightness and with the value box.
                const auto hovered = knob == 1;
                const auto brightness = hovered ? 1.0f : 0.4f;
                const auto angle = knobStartAngle + values[knob] * (knobEndAngle - knobStartAngle);
                juce::Path track, value;
                track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, knobStartAngle, knobEndAngle, true);
                value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, knobStartAngle, angle, true);
                const juce::PathStrokeType stroke (m.line(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
                // Track alpha is brightness × 85 rounded to whole 8-bit steps: 34/255 idle, 85/255
                // hovered.
                m.g.setColour (gold.withAlpha ((float) juce::roundToInt (brightness * 85.0f) / 255.0f));
                m.g.strokePath (track, stroke);
                m.g.setColour (gold.withAlpha (brightness));
                m.g.strokePath (value, stroke);
                const auto orbit = knobThumbOrbit * m.s;
                // Same clockwise-from-up angle convention as the arcs, so the thumb sits at the
                // value arc's end.
                const auto thumb = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * orbit;
                m.g.fillEllipse (juce::Rectangle<float> (5.5f * m.s, 5.5f * m.s).withCentre (thumb));
                if (hovered)
                {
                    const auto box = juce::Rectangle<float> (centre.x - 17.0f * m.s, centre.y - 8.0f * m.s, 34.0f * m.s, 16.0f * m.s);
                    m.g.setColour (gold.withAlpha (0.4f));
                    m.g.drawRoundedRectangle (box, 4.0f * m.s, m.line());
                    m.g.setColour (gold);
                    m.g.setFont (juce::Font (10.0f * m.s));
                    m.g.drawFittedText ("-12 dB", box.toNearestInt(), juce::Justification::centred, 1);
                }
                m.g.setColour (juce::Colour (0xFFC9C9C9));
                m.g.setFont (juce::Font (10.0f * m.s));
                // Each caption gets a 108-unit column starting at x = 24 between captionTop and
                // captionBottom, and the whole rectangle is then scaled.
                m.g.drawFittedText (captions[knob], juce::Rectangle<float> (24.0f + 108.0f * (float) knob, captionTop, 108.0f,
                                                                            captionBottom - captionTop).operator* (m.s).toNearestInt(),
                                    juce::Justification::centred, 1);
            }
        }

        void drawHeaderButtons (const Mock& m)
        {
            for (const auto& [area, text] : { std::pair { linkButton, "LINK" }, std::pair { samplesButton, "SAMPLES" } })
            {
                // Inset by half the stroke width so the outline stays inside the button's area.
                const auto frame = m.scaled (area).reduced (m.line() / 2.0f);
                // Outline at 48 % of the label's alpha.
                m.g.setColour (gold.withAlpha (0.85f * 0.48f));
                m.g.drawRoundedRectangle (frame, 6.0f * m.s, m.line());
                m.g.setColour (gold.withAlpha (0.85f));
                m.g.setFont (juce::Font (10.0f * m.s, juce::Font::bold));
                m.g.drawFittedText (text, m.scaled (area).toNearestInt(), juce::Justification::centred, 1);
            }
            const auto grip = m.scaled (scaleGrip);
            juce::Path triangle;
            // Right-angled triangle with its corner at bottom-right, inset 2 units from the grip's
            // edges.
            triangle.addTriangle (grip.getX() + 2 * m.s, grip.getBottom() - 2 * m.s, grip.getRight() - 2 * m.s,
                                  grip.getBottom() - 2 * m.s, grip.getRight() - 2 * m.s, grip.getY() + 2 * m.s);
            m.g.setColour (gold.withAlpha (0.85f));
            m.g.fillPath (triangle);
        }
    }

    juce::Image renderPreview (const juce::Image& background, const juce::String& logoSvg, float scale)
    {
        // Output size is the window size times scale, rounded: at 1.5 each side is 1.5 times the
        // 100 % size.
        const auto width = juce::roundToInt (windowWidth * scale), height = juce::roundToInt (windowHeight * scale);
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The background is stretched to fill the whole image, whatever its own size.
        g.drawImage (background, image.getBounds().toFloat());

        // The logo is drawn only if the SVG text parses and yields a Drawable; otherwise the
        // preview is made without it.
        if (auto xml = juce::parseXML (logoSvg))
            if (auto logo = juce::Drawable::createFromSVG (*xml))
                logo->drawWithin (g, logoArea * scale, juce::RectanglePlacement::centred, 1.0f);

        const Mock mock { g, scale };
        drawMatrix (mock);
        drawIndicators (mock);
        drawScope (mock);
        drawMeters (mock);
        drawKnobs (mock);
        drawHeaderButtons (mock);
        return image;
    }
}
