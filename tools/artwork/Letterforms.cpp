/*
 * Builds capital letters as filled polygon outlines added to a Path. addLetter measures the cap
 * height from the metrics and combines three pieces: boxes for upright strokes and bars, addStroke
 * for diagonals whose ends are cut along horizontal, vertical or square lines, and addBowl for
 * D-shaped rings. Every piece passes through addPolygon, which sets its winding from the shoelace
 * sign so solids and holes turn opposite ways. diagonalStart solves by iteration where a
 * diagonal's centre must start so that its outer edge lands on a given x.
 */
#include "Letterforms.h"

#include <cmath>

namespace vembrik::artwork
{
    namespace
    {
        using Point = juce::Point<float>;
        constexpr float pi = juce::MathConstants<float>::pi;

        enum class Cut { horizontal, vertical, square };

        // Shoelace sum: the unit square (0,0), (1,0), (1,1), (0,1) gives terms 0, 1, 1, 0 and so
        // area +1, which is clockwise on screen.
        float signedArea (const std::vector<Point>& points)
        {
            float area = 0.0f;
            for (size_t i = 0; i < points.size(); ++i)
            {
                const auto& a = points[i];
                const auto& b = points[(i + 1) % points.size()];
                area += a.x * b.y - b.x * a.y;
            }
            return 0.5f * area;
        }

        // Where the line through `from` along `direction` meets the cut at `end`.
        Point meetCut (Point from, Point direction, Point end, Cut cut, Point alongAxis)
        {
            // A horizontal cut slides the point along the stroke until its y equals the end's y,
            // so the stroke must not be horizontal; a vertical cut likewise needs a stroke that is
            // not vertical. A square cut adds alongAxis instead: zero at the start end and the
            // whole direction at the far end.
            if (cut == Cut::horizontal)
                return from + direction * ((end.y - from.y) / direction.y);
            if (cut == Cut::vertical)
                return from + direction * ((end.x - from.x) / direction.x);
            return from + alongAxis;
        }

        // A straight stroke from a to b; each end is cut along the given line.
        void addStroke (juce::Path& path, Point a, Point b, float stroke, Cut cutA, Cut cutB)
        {
            const auto direction = b - a;
            const auto length = direction.getDistanceFromOrigin();
            // Half the stroke thickness, turned at right angles to the stroke; a and b must
            // differ.
            const Point normal { -direction.y / length * stroke * 0.5f, direction.x / length * stroke * 0.5f };
            const auto leftA = a + normal, rightA = a - normal;
            // Left start, left end, right end, right start make a quadrilateral of either winding,
            // which addPolygon then orients.
            addPolygon (path, { meetCut (leftA, direction, a, cutA, {}),
                                meetCut (leftA, direction, b, cutB, direction),
                                meetCut (rightA, direction, b, cutB, direction),
                                meetCut (rightA, direction, a, cutA, {}) }, false);
        }

        void addBox (juce::Path& path, float x0, float y0, float x1, float y1)
        {
            addPolygon (path, { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, false);
        }

        // The outline of a D: straight top and bottom from `left`, closed on the
        // right by a half circle ending at `right`.
        std::vector<Point> dShape (float left, float right, float top, float bottom)
        {
            // The radius is half the height, so the half circle spans top to bottom exactly and
            // its centre sits one radius in from right.
            const auto radius = (bottom - top) * 0.5f;
            const Point centre { right - radius, top + radius };
            std::vector<Point> points { { left, top } };
            constexpr int segments = 40;
            for (int i = 0; i <= segments; ++i)
            {
                // Runs from −π/2 (the top, with y down) through 0 (the rightmost point) to π/2
                // (the bottom), in 41 points.
                const auto angle = -0.5f * pi + pi * (float) i / (float) segments;
                points.push_back (centre + Point { std::cos (angle), std::sin (angle) } * radius);
            }
            points.push_back ({ left, bottom });
            return points;
        }

        // A D-shaped ring: the stroke is `stroke` thick all round.
        void addBowl (juce::Path& path, float left, float right, float top, float bottom, float stroke)
        {
            addPolygon (path, dShape (left, right, top, bottom), false);
            // Insetting every edge by stroke keeps the inner curve concentric: its radius is
            // radius − stroke and its centre is (right − stroke) − (radius − stroke) = right −
            // radius, so the ring is equally thick on the curve and on the straights.
            addPolygon (path, dShape (left + stroke, right - stroke, top + stroke, bottom - stroke), true);
        }

        // Horizontal width of a diagonal stroke of thickness `stroke` that rises
        // `run` across `rise`.
        float horizontalWidth (float stroke, float run, float rise)
        {
            // This is the stroke divided by the cosine of the slant; with run 0 it is just the
            // stroke.
            return stroke * std::sqrt (1.0f + (run * run) / (rise * rise));
        }

        // A diagonal whose outer edge starts at x `edge` on one horizontal line
        // and whose centre ends at `tipX` on the other; returns the centre start.
        float diagonalStart (float edge, float tipX, float rise, float stroke, float side)
        {
            // The centre sets the run and the run sets the horizontal width. For edge 0, tipX 5.8,
            // rise 12.2, stroke 1.7 and side +1 the centre goes 0.85, 0.917, 0.916, so six passes
            // settle it.
            auto centre = edge + side * stroke * 0.5f;
            for (int i = 0; i < 6; ++i)
                centre = edge + side * 0.5f * horizontalWidth (stroke, tipX - centre, rise);
            return centre;
        }
    }

    void addPolygon (juce::Path& path, std::vector<juce::Point<float>> points, bool hole)
    {
        // With y pointing down, a positive shoelace area is clockwise on screen.
        if ((signedArea (points) > 0.0f) == hole)
            std::reverse (points.begin(), points.end());
        path.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo (points[i]);
        path.closeSubPath();
    }

    float addLetter (juce::Path& path, juce::juce_wchar letter, float x, const LetterMetrics& m)
    {
        const auto w = m.stroke;
        const auto height = m.bottom - m.top;
        // The middle bar sits just above the true centre, at 49 % of the height.
        const auto middle = m.top + height * 0.49f;

        switch (letter)
        {
            case 'V':
            {
                constexpr float width = 11.6f;
                // Both diagonals start inside the outer edges at the cap line and meet at the
                // horizontal centre on the baseline.
                const auto tip = x + width * 0.5f;
                const auto left = diagonalStart (x, tip, height, w, 1.0f);
                const auto right = diagonalStart (x + width, tip, height, w, -1.0f);
                addStroke (path, { left, m.top }, { tip, m.bottom }, w, Cut::horizontal, Cut::horizontal);
                addStroke (path, { right, m.top }, { tip, m.bottom }, w, Cut::horizontal, Cut::horizontal);
                return width;
            }
            case 'E':
            {
                constexpr float width = 8.4f;
                addBox (path, x, m.top, x + w, m.bottom);
                addBox (path, x, m.top, x + width, m.top + w);
                addBox (path, x, middle - w * 0.5f, x + width * 0.9f, middle + w * 0.5f);
                addBox (path, x, m.bottom - w, x + width, m.bottom);
                return width;
            }
            case 'M':
            {
                constexpr float width = 13.6f;
                const auto tip = x + width * 0.5f;
                const auto left = diagonalStart (x, tip, height, w, 1.0f);
                const auto right = diagonalStart (x + width, tip, height, w, -1.0f);
                addBox (path, x, m.top, x + w, m.bottom);
                addBox (path, x + width - w, m.top, x + width, m.bottom);
                addStroke (path, { left, m.top }, { tip, m.bottom }, w, Cut::horizontal, Cut::horizontal);
                addStroke (path, { right, m.top }, { tip, m.bottom }, w, Cut::horizontal, Cut::horizontal);
                return width;
            }
            case 'B':
            {
                constexpr float width = 9.2f;
                // The lower bowl's top stroke spans join − w to join, the same band as the upper
                // bowl's bottom stroke, so the two share one bar; the upper bowl is 0.8 narrower.
                const auto join = middle + w * 0.5f;  // bottom of the shared middle bar
                addBox (path, x, m.top, x + w, m.bottom);
                addBowl (path, x, x + width - 0.8f, m.top, join, w);
                addBowl (path, x, x + width, join - w, m.bottom, w);
                return width;
            }
            case 'R':
            {
                constexpr float width = 9.4f;
                const auto bowlRight = x + width - 0.4f;
                const auto bowlBottom = m.top + height * 0.56f;
                addBox (path, x, m.top, x + w, m.bottom);
                addBowl (path, x, bowlRight, m.top, bowlBottom, w);
                const auto legRight = x + width;
                const auto legStart = x + width * 0.42f;
                // The leg starts on the centre line of the bowl's lower stroke, its square cut
                // hidden in that stroke, and is placed so its outer edge reaches legRight on the
                // baseline.
                const auto legEnd = diagonalStart (legRight, legStart, m.bottom - bowlBottom, w, -1.0f);
                addStroke (path, { legStart, bowlBottom - w * 0.5f }, { legEnd, m.bottom }, w, Cut::square, Cut::horizontal);
                return width;
            }
            case 'I':
                addBox (path, x, m.top, x + w, m.bottom);
                return w;
            case 'K':
            {
                constexpr float width = 9.4f;
                const auto junction = m.top + height * 0.64f;
                // The arm runs from the upper right down to the stem's centre line at the
                // junction, where its vertical cut ends it inside the stem.
                const auto armTop = diagonalStart (x + width, x + w * 0.5f, junction - m.top, w, -1.0f);
                addBox (path, x, m.top, x + w, m.bottom);
                addStroke (path, { armTop, m.top }, { x + w * 0.5f, junction }, w, Cut::horizontal, Cut::vertical);
                // The leg leaves the arm a third of the way out and ends on the baseline.
                const Point legStart { x + w * 0.5f + (armTop - x - w * 0.5f) * 0.36f,
                                       junction + (m.top - junction) * 0.36f };
                const auto legEnd = diagonalStart (x + width + 0.3f, legStart.x, m.bottom - legStart.y, w, -1.0f);
                addStroke (path, legStart, { legEnd, m.bottom }, w, Cut::square, Cut::horizontal);
                // The leg's outer edge lands 0.3 past width, so the advance includes that
                // overhang.
                return width + 0.3f;
            }
            default:
                // Unknown characters assert in debug builds, add nothing and advance by 0.
                jassertfalse;
                return 0.0f;
        }
    }
}
