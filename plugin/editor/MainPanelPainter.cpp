/*
 * Paints the parts of the main panel that are not components. These are the scope with its
 * threshold lines, velocity overlay, trigger markers and edge fades; the input and output meters;
 * the information panel; and the backdrops behind the browser and link chooser. Every size comes
 * from a UiScale, and each fade amount is clamped to 0..1 and multiplies alpha. scopeDisplayValue
 * maps amplitude to the scope's vertical scale. thresholdDisplayValue feeds the threshold through
 * the same mapping, so the line agrees with the envelope.
 */
#include "editor/MainPanelPainter.h"

#include "engine/ParameterTable.h"
#include "editor/EditorPalette.h"
#include "editor/FittedTextCache.h"
#include "editor/InfoPanelText.h"
#include "editor/PolylineCorners.h"

#include <cmath>
#include <vector>

namespace vembrik
{

namespace
{
    constexpr float minus46Db = 0.005011873f;                 // 10^(−46/20)
    constexpr float displaySpan = 0.3708255f;                  // 10^(−8.5/20) − 10^(−46/20)

    juce::PathStrokeType thinStroke (float width)
    {
        return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }

    // Draws the overlay level and velocity histories as two polylines, one history entry per pixel
    // column from the left edge. Drawing stops at the area's width. Values fill the height less an
    // 8-unit pad top and bottom, and hf keeps the scale at least 1.
    void drawVelocityOverlay (juce::Graphics& g, const ScopeHistory& h, juce::Rectangle<int> area, UiScale sc, float amount)
    {
        const auto count = std::min (h.size(), std::max (area.getWidth(), 0));
        const auto pad = sc (8);
        const auto ph = std::max ((float) area.getHeight() - 2.0f * pad, 0.0f);
        const auto hf = std::max (ph, 1.0f);
        const auto yb = (float) area.getY() + pad + ph;
        const auto x0 = (float) area.getX();

        const auto levelY = [&] (int j) { return yb - juce::jlimit (0.0f, 1.0f, h.overlayLevel (j)) * hf; };
        const auto velocityY = [&] (int j) { return yb - juce::jlimit (0.0f, 1.0f, h.overlayVelocity (j)) * hf; };
        juce::Path a, b;
        // Each index j from polylineCorners becomes a vertex at x0 + j; index 0 opens the
        // sub-path.
        for (const auto j : polylineCorners (0, count, levelY))
        {
            if (j == 0) a.startNewSubPath (x0, levelY (0));
            else        a.lineTo (x0 + (float) j, levelY (j));
        }
        for (const auto j : polylineCorners (0, count, velocityY))
        {
            if (j == 0) b.startNewSubPath (x0, velocityY (0));
            else        b.lineTo (x0 + (float) j, velocityY (j));
        }

        // At full amount, both overlay lines are drawn at 88% opacity.
        const auto alpha = opacityByte (juce::jlimit (0.0f, 1.0f, amount) * 0.88);
        g.setColour (palette::overlayLevel.withAlpha (alpha));
        g.strokePath (a, juce::PathStrokeType ((float) sc.lineWidth()));
        g.setColour (palette::overlayVelocity.withAlpha (alpha));
        g.strokePath (b, juce::PathStrokeType ((float) sc.perPreset (1, 2, 3)));
    }

    // Scans the history for runs of consecutive marked columns and draws one vertical marker per
    // run, with an arrowhead at each end.
    void drawTriggerMarkers (juce::Graphics& g, const ScopeHistory& h, juce::Rectangle<int> area, UiScale sc, float cy, float h2)
    {
        const auto n = h.size();
        const auto x0 = (float) area.getX();
        const auto peakReach = sc.perPreset (2, 3, 4);
        g.setColour (palette::triggerMarker);

        for (int j = 0; j < n;)
        {
            if (! h.triggerMark (j)) { ++j; continue; }
            auto e = j;
            while (e < n && h.triggerMark (e))
                ++e;

            // A run of marked columns shows one marker at its weighted centre.
            float weighted = 0.0f, total = 0.0f;
            for (int k = j; k < e; ++k)
            {
                // A column's weight is the larger of its overlay level and its displayed envelope,
                // never below 0.001. A run over columns 4 and 5 with weights 1 and 3 centres at (4
                // + 15) / 4 = 4.75.
                const auto w = std::max ({ h.overlayLevel (k), scopeDisplayValue (h.envelope (k)), 0.001f });
                weighted += (float) k * w;
                total += w;
            }
            const auto m = total > 0.0f ? weighted / total : (float) (j + e - 1) / 2.0f;

            float peak = 0.0f;
            // The marker's height follows the loudest displayed envelope within peakReach columns
            // on either side of the run.
            for (int k = std::max (j - peakReach, 0); k <= std::min (e - 1 + peakReach, n - 1); ++k)
                peak = std::max (peak, scopeDisplayValue (h.envelope (k)));

            // The half-height is at least 6 units, and each end keeps 7 units clear of the area's
            // top and bottom.
            const auto q = std::max (sc (6), peak * h2);
            const auto top = std::max ((float) area.getY() + sc (7), cy - q);
            const auto bottom = std::min (cy + q, (float) area.getBottom() - sc (7));
            const auto x = x0 + m;
            g.drawLine (x, top, x, bottom, (float) sc.lineWidth());

            juce::Path arrows;
            // Both arrowheads point inward and start one unit outside their line end.
            arrows.addTriangle (x - sc (3), top - sc (1), x + sc (3), top - sc (1), x, top + sc (3));
            arrows.addTriangle (x - sc (3), bottom + sc (1), x + sc (3), bottom + sc (1), x, bottom - sc (3));
            g.fillPath (arrows);
            j = e;
        }
    }

    // Darkens both scope edges with gradients 4% of the width wide, held between sc(12) and
    // sc(48). If those are 12 and 48, a 600-wide area gets 24-pixel fades.
    void drawEdgeFades (juce::Graphics& g, juce::Rectangle<int> area, UiScale sc)
    {
        const auto n = (float) area.getWidth();
        const auto fade = juce::jlimit (sc (12), sc (48), 0.04f * n);
        // Fades of one pixel or less are not drawn.
        if (fade <= 1.0f)
            return;

        const auto x0 = (float) area.getX(), y = (float) area.getY(), h = (float) area.getHeight();
        const auto shade = juce::Colour (0x80000000), clear = juce::Colours::transparentBlack;
        g.setGradientFill (juce::ColourGradient (shade, x0, y, clear, x0 + fade, y, false));
        g.fillRect (juce::Rectangle<float> (x0, y, fade, h));
        g.setGradientFill (juce::ColourGradient (clear, x0 + n - fade, y, shade, x0 + n, y, false));
        g.fillRect (juce::Rectangle<float> (x0 + n - fade, y, fade, h));
    }
}

// Maps absolute amplitude linearly to 0..1. At or below −46 dB it reads 0, and at or above −8.5 dB
// it reads 1. For example, 0.1 gives (0.1 − 0.005) / 0.3708 ≈ 0.256.
float scopeDisplayValue (float v) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (std::min (std::abs (v), 1.0f) - minus46Db) / displaySpan);
}

float thresholdDisplayValue (float detail) noexcept
{
    // A threshold of −100 dB or lower counts as silence and draws on the centre line.
    const auto db = detailToThresholdDb (juce::jlimit (0.0f, 1.0f, detail));
    const auto amplitude = db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    return scopeDisplayValue (amplitude);
}

void drawScope (juce::Graphics& g, juce::Rectangle<int> area, UiScale sc, const ScopeHistory& history,
                ScopeEnvelopeImage& envelope, float detail, float velocityOverlayAmount)
{
    if (area.isEmpty())
        return;

    // The saved state restores the clip on return, keeping every scope layer inside area.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    envelope.draw (g, area, sc, history);

    const auto x0 = (float) area.getX();
    const auto h2 = (float) area.getHeight() / 2.0f;
    const auto cy = (float) area.getY() + h2;

    const auto t = thresholdDisplayValue (detail);
    g.setColour (palette::thresholdLine);
    const auto lineWidth = (float) std::max (sc.px (1.1), 1);
    // The threshold is drawn as two lines mirrored about the centre, matching the envelope drawn
    // symmetrically.
    for (const auto y : { cy - t * h2, cy + t * h2 })
    {
        juce::Path line;
        line.startNewSubPath (x0, y);
        line.lineTo (x0 + (float) area.getWidth(), y);
        g.strokePath (line, thinStroke (lineWidth));
    }

    // The overlay is skipped when it is nearly faded out or there is no history.
    if (velocityOverlayAmount > 0.001f && ! history.isEmpty())
        drawVelocityOverlay (g, history, area, sc, velocityOverlayAmount);

    drawTriggerMarkers (g, history, area, sc, cy, h2);
    drawEdgeFades (g, area, sc);
}

void drawGainMeters (juce::Graphics& g, juce::Rectangle<int> area, UiScale sc, const std::array<MeterState, 2>& meters)
{
    if (area.isEmpty())
        return;

    const auto bw = sc (4), barGap = sc (8);
    const auto ih = std::max ((float) area.getHeight() - sc (8), 0.0f);
    const auto lh = std::min (ih, sc (6));
    const auto bh = ih - lh;
    const auto y = (float) area.getY() + sc (4);
    // The pair spans 16 units (4 + 8 + 4), so starting 8 units left of the centre of the inner
    // area centres it.
    const auto inputX = (float) area.getX() + sc (6) + std::max ((float) area.getWidth() - sc (12), 0.0f) / 2.0f - sc (8);
    const auto gs = sc (1.5f);
    // Segment height is the bar height less 19 gaps, divided by 20.
    const auto sh = (bh - 19.0f * gs) / 20.0f;

    for (size_t m = 0; m < 2; ++m)
    {
        const auto x = inputX + (float) m * (bw + barGap);
        // Maps the level linearly in dB, with meterFloorDb at 0 and 0 dB at 1.
        const auto e = juce::jlimit (0.0f, 1.0f, (meters[m].levelDb - meterFloorDb) / -meterFloorDb);

        // Twenty segments with a soft top edge one and three quarters of a segment wide.
        for (int i = 0; i < 20; ++i)
        {
            // Segment i is fully lit once e reaches i/20 + 0.05 and is dark at or below i/20 −
            // 0.0375. For e = 0.5, segment 10 gets o = 0.0375 / 0.0875 ≈ 0.43.
            const auto o = juce::jlimit (0.0f, 1.0f, (e - (float) i / 20.0f + 0.0375f) / 0.0875f);
            const auto colour = palette::meterDark.interpolatedWith (palette::gold, o);
            g.setColour (colour.withMultipliedAlpha (0.1f + 0.9f * o));
            // Segments stack upward from the bottom of the bar, with segment 0 lowest.
            g.fillRect (juce::Rectangle<float> (x, y + bh - (float) (i + 1) * sh - (float) i * gs, bw, sh));
        }

        // The peak line uses the same dB mapping as the bar and is skipped once its opacity has
        // nearly faded out.
        if (meters[m].peakOpacity > 0.001f)
        {
            const auto py = y + bh - juce::jlimit (0.0f, 1.0f, (meters[m].peakDb - meterFloorDb) / -meterFloorDb) * bh;
            g.setColour (palette::meterPeak.withAlpha (opacityByte (meters[m].peakOpacity)));
            g.drawLine (x, py, x + bw, py, (float) sc.lineWidth());
        }

        g.setColour (palette::meterCaption);
        g.setFont (juce::Font (sc (9), juce::Font::plain));
        drawFittedTextCached (g, m == 0 ? "I" : "O",
                          juce::Rectangle<float> (x - sc (2), y + bh + sc (3), sc (8), lh).toNearestInt(),
                          juce::Justification::centred, 1);
    }
}

// Draws the rounded information panel with logo, version, description and credit. Every element
// fades with amount.
void drawInfoPanel (juce::Graphics& g, const EditorLayout& layout, float amount, const juce::Drawable* logo)
{
    const auto sc = layout.scale;
    const auto a = juce::jlimit (0.0f, 1.0f, amount);
    const auto box = layout.infoPanelArea.toFloat();

    g.setColour (palette::infoPanelFill.withAlpha (opacityByte (a * 0.18)));
    g.fillRoundedRectangle (box, sc (10));
    g.setColour (palette::gold.withAlpha (opacityByte (a * 0.45)));
    g.drawRoundedRectangle (box, sc (10), (float) std::max (sc.px (1), 1));

    // Content sits 16 units in from the sides and 14 units in from the top and bottom, and its
    // size is clamped to zero.
    const auto x = roundToEven (box.getX()) + sc.px (16);
    const auto cw = std::max (roundToEven (box.getWidth()) - 2 * sc.px (16), 0);
    const auto top = roundToEven (box.getY()) + sc.px (14);
    const auto ch = std::max (roundToEven (box.getHeight()) - 2 * sc.px (14), 0);
    const auto bottom = (float) (top + ch);

    if (logo != nullptr)
        logo->drawWithin (g, juce::Rectangle<int> (x, top, cw, sc.px (40)).toFloat(),
                          juce::RectanglePlacement::centred, a);

    // The version line starts below the 40-unit logo strip plus 8 units, but never below the
    // bottom of the content.
    const auto versionY = (float) top + std::min ((float) ch, (float) sc.px (40) + sc (8));
    g.setFont (juce::Font (sc (12), juce::Font::plain));
    g.setColour (palette::cream.withAlpha (opacityByte (a * 0.95)));
    drawFittedTextCached (g, infoPanelVersionText,
                      juce::Rectangle<float> ((float) x, versionY, (float) cw,
                                              std::min (std::max (bottom - versionY, 0.0f), sc (20))).toNearestInt(),
                      juce::Justification::centred, 1);

    // The description sits 36·s below the version line, as far as the panel allows.
    const auto descriptionY = std::min (versionY + sc (36), bottom);
    g.setColour (palette::gold.withAlpha (opacityByte (a * 0.95)));
    drawFittedTextCached (g, infoPanelDescription,
                      juce::Rectangle<float> ((float) x, descriptionY, (float) cw,
                                              std::min (bottom - descriptionY, sc (36))).toNearestInt(),
                      juce::Justification::centred, 3);

    // The credit is anchored to the bottom of the content, at most 18 units tall.
    const auto creditHeight = std::min ((float) ch, sc (18));
    g.setFont (juce::Font (sc (11), juce::Font::plain));
    g.setColour (palette::cream.withAlpha (opacityByte (a * 0.85)));
    // The credit is read as UTF-8 so that its non-ASCII sign is decoded correctly.
    drawFittedTextCached (g, juce::String (juce::CharPointer_UTF8 (infoPanelCredit)), juce::Rectangle<float> ((float) x, bottom - creditHeight, (float) cw, creditHeight).toNearestInt(),
                      juce::Justification::centred, 1);
}

// Fills and outlines the browser. While it is open and the BIN frame has size, it also frames the
// BIN list. Files dragged over it add a thicker gold ring.
void drawBrowserBackdrop (juce::Graphics& g, UiScale sc, juce::Rectangle<int> browser, juce::Rectangle<int> binFrame,
                          float amount, bool browserOpen, bool filesDraggedOver)
{
    const auto b = juce::jlimit (0.0f, 1.0f, amount);
    const auto lw = (float) std::max (sc.px (1), 1);
    const auto area = browser.toFloat();

    g.setColour (palette::panelDark.withAlpha (opacityByte (b * 0.96)));
    g.fillRoundedRectangle (area, sc (3));
    g.setColour (palette::gold.withAlpha (opacityByte (b * 0.45)));
    g.drawRoundedRectangle (area, sc (3), lw);

    if (browserOpen && ! binFrame.isEmpty())
    {
        const auto frame = binFrame.toFloat();
        g.setColour (palette::cellBlack.withAlpha (opacityByte (b * 0.82)));
        g.fillRoundedRectangle (frame, sc (3));
        g.setColour (palette::cellOutline.withAlpha (opacityByte (b * 0.95)));
        g.drawRoundedRectangle (frame, sc (3), lw);
        g.setColour (palette::darkRed.withAlpha (opacityByte (b * 0.3)));
        // The dark red inner line is inset by one line width, so it sits inside the outer outline.
        g.drawRoundedRectangle (frame.reduced (lw), sc (2), lw);
    }

    if (filesDraggedOver)
    {
        g.setColour (palette::gold.withAlpha (opacityByte (b * 0.88)));
        g.drawRoundedRectangle (area.reduced (sc (3)), sc (3), (float) std::max (sc.px (1.4), 1));
    }
}

void drawLinkChooserBackdrop (juce::Graphics& g, UiScale sc, juce::Rectangle<int> chooser)
{
    g.setColour (palette::linkChooserFill);
    g.fillRoundedRectangle (chooser.toFloat(), sc (6));
    g.setColour (palette::linkChooserEdge);
    g.drawRoundedRectangle (chooser.toFloat(), sc (6), (float) std::max (sc.px (1), 1));
}

} // namespace vembrik
