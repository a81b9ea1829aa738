/*
 * Keeps the picture as a row-major vector of float Rgb, all zero (black) at construction, and
 * turns it into an 8-bit RGB image only in toImage, which clamps each channel first. set drops
 * out-of-range coordinates so painters may overrun the edges; get does no check, so callers must
 * stay inside. gaussian and ValueNoise draw from the caller's Random, so how many are made and in
 * what order decides the output.
 */
#include "Canvas.h"

namespace vembrik::artwork
{
    Rgb Rgb::fromArgb (juce::uint32 argb)
    {
        const juce::Colour colour (argb);
        return { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue() };
    }

    Rgb mix (Rgb a, Rgb b, float amountOfB)
    {
        return a * (1.0f - amountOfB) + b * amountOfB;
    }

    Canvas::Canvas (int w, int h)
        : width (w), height (h), pixels ((size_t) (w * h))
    {
    }

    Rgb Canvas::get (int x, int y) const
    {
        return pixels[(size_t) (y * width + x)];
    }

    void Canvas::set (int x, int y, Rgb colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[(size_t) (y * width + x)] = colour;
    }

    juce::Image Canvas::toImage() const
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        const auto toByte = [] (float v) { return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, v) * 255.0f); };

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = get (x, y);
                bits.setPixelColour (x, y, juce::Colour (toByte (c.r), toByte (c.g), toByte (c.b)));
            }

        return image;
    }

    float gaussian (juce::Random& random)
    {
        // Four uniforms of variance 1/12 each: variance 1/3, scaled to 1.
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
            sum += random.nextFloat();
        // The sum lies in [0, 4) with mean 2, so results fall within about ±3.46.
        return (sum - 2.0f) * 1.7320508f;
    }

    ValueNoise::ValueNoise (juce::Random& random, float length, float knotSpacing)
        : spacing (knotSpacing)
    {
        // One extra knot covers the remainder of the ceil and one more gives at() its index + 1;
        // length 2800 at spacing 260 yields 11 + 2 = 13 knots.
        const auto count = (size_t) std::ceil (length / knotSpacing) + 2;
        knots.reserve (count);
        for (size_t i = 0; i < count; ++i)
            knots.push_back (gaussian (random));
    }

    float ValueNoise::at (float position) const
    {
        const auto scaled = juce::jmax (0.0f, position / spacing);
        // Clamping to size − 2 keeps index + 1 valid; negative positions sit on the first knot.
        const auto index = juce::jmin ((size_t) scaled, knots.size() - 2);
        const auto t = scaled - (float) index;
        // The easing has zero slope at t = 0 and t = 1, so segments join without kinks; t = 0.5
        // stays 0.5.
        const auto eased = t * t * (3.0f - 2.0f * t);
        return knots[index] + (knots[index + 1] - knots[index]) * eased;
    }

    float smoothStep (float edge0, float edge1, float x)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
        return t * t * (3.0f - 2.0f * t);
    }
}
