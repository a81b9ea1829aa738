// A floating-point RGB picture to compose the artwork in, with the few noise
// sources the textures are made of. Values are 0..1 per channel.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vembrik::artwork
{
    struct Rgb
    {
        float r = 0.0f, g = 0.0f, b = 0.0f;

        Rgb operator* (float k) const { return { r * k, g * k, b * k }; }
        Rgb operator+ (Rgb o) const { return { r + o.r, g + o.g, b + o.b }; }
        static Rgb fromArgb (juce::uint32 argb);
    };

    Rgb mix (Rgb a, Rgb b, float amountOfB);

    class Canvas
    {
    public:
        Canvas (int width, int height);

        int getWidth() const { return width; }
        int getHeight() const { return height; }

        Rgb get (int x, int y) const;
        void set (int x, int y, Rgb colour);

        // Rounds to 8 bits; an opaque image without alpha keeps the PNG small.
        juce::Image toImage() const;

    private:
        int width, height;
        std::vector<Rgb> pixels;
    };

    // Roughly normal random numbers with unit variance (sum of four uniforms).
    float gaussian (juce::Random& random);

    // Smooth random values along one axis: knots every `spacing` units joined
    // by a smoothstep, mean 0, knot variance 1.
    class ValueNoise
    {
    public:
        ValueNoise (juce::Random& random, float length, float spacing);
        float at (float position) const;

    private:
        float spacing;
        std::vector<float> knots;
    };

    float smoothStep (float edge0, float edge1, float x);
}
