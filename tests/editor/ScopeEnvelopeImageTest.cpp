// The scope's kept pixels against the envelope drawn whole, after columns
// arrive a few at a time, in bursts wider than the scope, and across a
// change of width and of scale.
#include "editor/EditorPalette.h"
#include "editor/ScopeEnvelope.h"

#include <gtest/gtest.h>

using namespace vembrik;

namespace
{
    // Flat silence with hits of random height and length: flat runs, steep
    // spikes whose joints reach furthest, and slow decays.
    struct Columns
    {
        juce::Random random { 4711 };
        float level = 0.0f;

        void push (ScopeHistory& history, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                if (random.nextInt (9) == 0)
                    level = random.nextFloat();
                else
                    level = level < 0.01f ? 0.0f : level * 0.8f;
                history.pushColumn (level, 0.0f, 0.0f, false, 0.0f);
            }
        }
    };

    // The largest difference of any colour channel between the kept pixels
    // and the envelope drawn whole, in `area` of a window-sized picture. The
    // whole path begins with a cut end at the left edge, where the kept
    // pixels show the joints to columns that have scrolled out: a joint's
    // reach there is left out (the scope's edge fade lies over it). The
    // framework rounds a polygon's coverage as a whole, so the few columns
    // drawn on their own may differ by a step in a rare pixel, in the fill
    // and in the edge stroked over it.
    int largestDifference (ScopeEnvelopeImage& kept, const ScopeHistory& history, juce::Rectangle<int> area, UiScale sc)
    {
        const auto width = area.getRight(), height = area.getBottom();
        juce::Image viaKept (juce::Image::RGB, width, height, true), whole (juce::Image::RGB, width, height, true);
        {
            juce::Graphics g (viaKept);
            kept.draw (g, area, sc, history);
        }
        {
            juce::Graphics g (whole);
            g.setColour (palette::scopeFill);
            g.fillRect (area);
            const auto h2 = (float) area.getHeight() / 2.0f;
            drawScopeEnvelope (g, history, 0, (float) area.getX(), (float) area.getY() + h2, h2, sc);
        }

        int largest = 0;
        const juce::Image::BitmapData a (viaKept, juce::Image::BitmapData::readOnly), b (whole, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX() + ScopeEnvelopeImage::jointReach; x < area.getRight(); ++x)
            {
                const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            }
        return largest;
    }
}

TEST (ScopeEnvelopeImage, KeptPixelsMatchTheWholeEnvelopeAsColumnsArrive)
{
    struct Case { const char* what; int preset; std::vector<int> arrivals; };
    const Case cases[] = {
        { "one column a paint at 100 %", 0, std::vector<int> (60, 1) },
        { "one column a paint at 200 %", 2, std::vector<int> (60, 1) },
        { "uneven arrivals, some paints with none", 1, { 2, 0, 1, 3, 0, 0, 7, 1, 2, 5, 1, 1, 9, 4 } },
        { "bursts near and beyond the width", 2, { 3, 1380, 2, 1500, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        const UiScale sc { c.preset };
        const auto layoutWidth = (int) std::lround (700 * sc.factor());
        const juce::Rectangle<int> area (0, (int) std::lround (136 * sc.factor()), layoutWidth, (int) std::lround (136 * sc.factor()));
        ScopeHistory history;
        history.ensureColumns (area.getWidth());
        Columns columns;
        columns.push (history, area.getWidth());

        ScopeEnvelopeImage kept;
        EXPECT_LE (largestDifference (kept, history, area, sc), 2) << c.what << ", first paint";
        for (size_t i = 0; i < c.arrivals.size(); ++i)
        {
            columns.push (history, c.arrivals[i]);
            EXPECT_LE (largestDifference (kept, history, area, sc), 2) << c.what << ", paint " << i + 1;
        }
    }
}

TEST (ScopeEnvelopeImage, ANewWidthOrScaleDrawsEverythingAgain)
{
    ScopeHistory history;
    Columns columns;
    ScopeEnvelopeImage kept;

    // 100 %, then 150 % (the buffers sized afresh), then back to 100 % with
    // exactly as many columns pushed as the kept picture had seen.
    const juce::Rectangle<int> small (0, 136, 700, 136), large (0, 204, 1050, 204);
    history.ensureColumns (700);
    columns.push (history, 700);
    ASSERT_LE (largestDifference (kept, history, small, UiScale { 0 }), 2);

    history.ensureColumns (1050);
    columns.push (history, 40);
    EXPECT_LE (largestDifference (kept, history, large, UiScale { 1 }), 2);

    history.ensureColumns (700);
    columns.push (history, 700);
    EXPECT_LE (largestDifference (kept, history, small, UiScale { 0 }), 2);

    // The same width at another scale strokes wider edges.
    columns.push (history, 3);
    EXPECT_LE (largestDifference (kept, history, small, UiScale { 2 }), 2);
}
