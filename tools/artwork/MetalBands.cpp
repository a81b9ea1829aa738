/*
 * Paints brushed metal and then darkens the picture's outer edges. paintBrushedBand fills each row
 * of [top, bottom) with the base colour, shaded by light falling from above and by a horizontal
 * sheen. Onto that it adds a row streak blurred with its neighbours, long and short ValueNoise
 * made fresh for the row, and per-pixel grain. applyVignette scales every pixel outside [keepTop,
 * keepBottom) by an elliptical falloff, so it must run after everything it should darken has been
 * painted.
 */
#include "MetalBands.h"

#include <cmath>

namespace vembrik::artwork
{
    namespace
    {
        // Texture strengths in colour units (1/255 is one 8-bit step).
        constexpr float rowStreakStrength = 2.6f / 255.0f;
        constexpr float longStreakStrength = 2.0f / 255.0f;
        constexpr float shortStreakStrength = 1.0f / 255.0f;
        constexpr float grainStrength = 0.7f / 255.0f;
        // Streak lengths in image pixels: long sweeps and short scratches.
        constexpr float longStreakSpacing = 260.0f;
        constexpr float shortStreakSpacing = 28.0f;

        // A wide soft reflection of the light across the brushed surface.
        float sheen (float u)
        {
            const auto main = std::exp (-std::pow ((u - 0.30f) / 0.24f, 2.0f));
            const auto second = std::exp (-std::pow ((u - 0.80f) / 0.16f, 2.0f));
            return 1.0f + 0.16f * main + 0.06f * second;
        }
    }

    Rgb metalBaseColour()
    {
        return Rgb::fromArgb (0xFF25231F);
    }

    void paintBrushedBand (Canvas& canvas, juce::Random& random, int top, int bottom)
    {
        const auto width = canvas.getWidth();
        const auto rows = bottom - top;

        // Neighbouring rows share part of their streak so scratches read at
        // 100 %, where four image rows become one window row.
        std::vector<float> rowNoise ((size_t) rows);
        for (auto& value : rowNoise)
            value = gaussian (random);

        const auto base = metalBaseColour();

        for (int row = 0; row < rows; ++row)
        {
            float neighbours = 0.0f;
            for (int k = -3; k <= 3; ++k)
                neighbours += rowNoise[(size_t) juce::jlimit (0, rows - 1, row + k)];
            // Seven independent unit values sum to a standard deviation of √7 ≈ 2.65, so dividing
            // by 2.6 keeps the blurred part near unit size.
            const auto rowStreak = 0.75f * rowNoise[(size_t) row] + 0.25f * neighbours / 2.6f;

            // Fresh noise for each row keeps scratches different between rows.
            const ValueNoise longStreak (random, (float) width, longStreakSpacing);
            const ValueNoise shortStreak (random, (float) width, shortStreakSpacing);

            // Lit from above: the top of each band is a little brighter.
            const auto depth = (float) row / (float) juce::jmax (1, rows - 1);
            const auto light = 1.07f - 0.17f * depth;
            const auto y = top + row;

            for (int x = 0; x < width; ++x)
            {
                const auto u = (float) x / (float) width;
                const auto texture = rowStreakStrength * rowStreak
                                   + longStreakStrength * longStreak.at ((float) x)
                                   + shortStreakStrength * shortStreak.at ((float) x)
                                   + grainStrength * gaussian (random);
                // sheen peaks near u = 0.30 at about 1.16.
                const auto shade = light * sheen (u);
                canvas.set (x, y, Rgb { base.r * shade + texture,
                                        base.g * shade + texture,
                                        base.b * shade + texture * 0.9f });
            }
        }
    }

    void applyVignette (Canvas& canvas, int keepTop, int keepBottom)
    {
        const auto width = (float) canvas.getWidth();
        const auto height = (float) canvas.getHeight();

        for (int y = 0; y < canvas.getHeight(); ++y)
        {
            if (y >= keepTop && y < keepBottom)
                continue;

            const auto v = ((float) y + 0.5f) / height * 2.0f - 1.0f;
            for (int x = 0; x < canvas.getWidth(); ++x)
            {
                const auto u = ((float) x + 0.5f) / width * 2.0f - 1.0f;
                const auto distance = std::sqrt (u * u * 0.85f + v * v * 0.6f);
                // At a corner the distance is about √1.45 ≈ 1.20, which gives the full darkening
                // to 0.62; below 0.45 nothing changes.
                const auto darkening = 1.0f - 0.38f * smoothStep (0.45f, 1.2f, distance);
                canvas.set (x, y, canvas.get (x, y) * darkening);
            }
        }
    }
}
