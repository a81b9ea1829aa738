#include "KnobSeat.h"
#include "FaceplateLayout.h"

#include <cmath>

namespace vembrik::artwork
{
    namespace
    {
        constexpr float scale = (float) imageScale;
        constexpr float capChamferWidth = 1.8f;  // window pixels at 100 %
        constexpr float pi = juce::MathConstants<float>::pi;

        // Coverage of an edge at radius `edge` for a pixel at radius r, both in
        // window pixels: a one-image-pixel ramp keeps the circles smooth.
        float inside (float r, float edge)
        {
            return juce::jlimit (0.0f, 1.0f, (edge - r) * scale + 0.5f);
        }

        // Concentric turning marks on the cap: noise along the radius.
        struct TurningMarks
        {
            explicit TurningMarks (juce::Random& random)
                : fine (random, 200.0f, 1.3f), coarse (random, 200.0f, 6.0f) {}
            float at (float imageRadius) const { return 0.8f * fine.at (imageRadius) + 0.6f * coarse.at (imageRadius); }
            ValueNoise fine, coarse;
        };

        Rgb capColour (float r, float nx, float ny, float imageRadius, const TurningMarks& marks, const KnobSeatShape& shape)
        {
            const auto faceEdge = shape.capRadius - capChamferWidth;
            const auto angle = std::atan2 (ny, nx);

            // Radially turned metal throws a bow-tie of light across the face.
            const auto bowTie = std::pow (std::abs (std::cos (angle + pi / 3.0f)), 10.0f);
            const auto crossTie = std::pow (std::abs (std::cos (angle - pi / 6.0f)), 14.0f);
            const auto dish = -0.018f * ny * (r / faceEdge);
            const auto face = 0.145f + 0.10f * bowTie + 0.03f * crossTie + dish
                            + (1.6f / 255.0f) * marks.at (imageRadius);
            const Rgb faceColour { face * 1.02f, face, face * 0.94f };

            // The chamfer faces up and out: bright on the upper side.
            const auto lit = juce::jlimit (0.0f, 1.0f, 0.5f - 0.55f * ny + 0.15f * nx);
            const auto chamferValue = 0.07f + 0.36f * lit * lit;
            const Rgb chamferColour { chamferValue * 1.03f, chamferValue, chamferValue * 0.92f };

            // A dark cut where the face meets the chamfer.
            const auto cut = 1.0f - 0.45f * std::exp (-std::pow ((r - faceEdge) * scale / 1.2f, 2.0f));
            return mix (faceColour, chamferColour, 1.0f - inside (r, faceEdge)) * cut;
        }

        Rgb grooveColour (float r, float ny, float centreDistanceBelow, const KnobSeatShape& shape)
        {
            const auto floor = 0.040f;
            // The cap casts a soft shadow downwards; the outer wall shades the
            // groove's upper side.
            const auto capShadow = std::exp (-juce::jmax (0.0f, centreDistanceBelow - shape.capRadius) / 1.6f);
            const auto wallShade = std::exp (-(shape.grooveRadius - r) / 1.2f) * juce::jmax (0.0f, -ny);
            const auto value = floor * (1.0f - 0.55f * capShadow) * (1.0f - 0.5f * wallShade) + 0.010f;
            return { value, value * 0.98f, value * 0.94f };
        }

        Rgb recessColour (float r, float ny, Rgb surface, const KnobSeatShape& shape)
        {
            // The chamfer into the recess faces the light on the lower side.
            const auto lit = 0.5f + 0.5f * ny;
            const auto position = (r - shape.grooveRadius) / (shape.recessRadius - shape.grooveRadius);
            const auto dark = Rgb { 0.030f, 0.029f, 0.027f };
            const auto bright = surface * 1.55f + Rgb { 0.015f, 0.013f, 0.008f };
            auto colour = mix (dark, bright, lit * lit * (0.55f + 0.45f * position));
            // A polished lip where the chamfer meets the plate.
            const auto lip = std::exp (-std::pow ((shape.recessRadius - r) * scale / 1.3f, 2.0f)) * (0.35f + 0.65f * lit);
            return mix (colour, Rgb { 0.50f, 0.47f, 0.42f }, 0.5f * lip);
        }
    }

    KnobSeatShape knobSeatShape()
    {
        // The groove is 8 wide and centred on the arc; the recess ends before the
        // 108-pixel knob column does.
        return { knobArcRadius - 4.0f, knobArcRadius + 4.0f, knobArcRadius + 6.5f };
    }

    void paintKnobSeat (Canvas& canvas, juce::Random& random, float centreX, float centreY)
    {
        const auto shape = knobSeatShape();
        const TurningMarks marks (random);
        const auto cx = centreX * scale;
        const auto cy = centreY * scale;
        const auto reach = (int) std::ceil ((shape.recessRadius + 1.0f) * scale);
        constexpr float shadowDrop = 1.5f;  // how far below the cap its shadow falls

        for (int y = (int) cy - reach; y <= (int) cy + reach; ++y)
            for (int x = (int) cx - reach; x <= (int) cx + reach; ++x)
            {
                const auto dx = (float) x + 0.5f - cx;
                const auto dy = (float) y + 0.5f - cy;
                const auto imageRadius = std::sqrt (dx * dx + dy * dy);
                const auto r = imageRadius / scale;
                if (r > shape.recessRadius + 0.5f)
                    continue;

                const auto nx = imageRadius > 0.0f ? dx / imageRadius : 0.0f;
                const auto ny = imageRadius > 0.0f ? dy / imageRadius : 0.0f;
                const auto surface = canvas.get (x, y);
                const auto shadowDy = dy - shadowDrop * scale;
                const auto centreDistanceBelow = std::sqrt (dx * dx + shadowDy * shadowDy) / scale;

                auto colour = mix (surface, recessColour (r, ny, surface, shape), inside (r, shape.recessRadius));
                colour = mix (colour, grooveColour (r, ny, centreDistanceBelow, shape), inside (r, shape.grooveRadius));
                colour = mix (colour, capColour (r, nx, ny, imageRadius, marks, shape), inside (r, shape.capRadius));
                canvas.set (x, y, colour);
            }
    }
}
