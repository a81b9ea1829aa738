#pragma once

#include "engine/PlainNumbers.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace vembrik
{

// The window's interface scale: preset 0, 1, 2 is 100 %, 150 %, 200 %. Every
// dimension is given at 100 % and multiplied by the factor; whole pixels come
// from half-to-even rounding, which decides several 150 % positions.
struct UiScale
{
    int preset = 0;

    static constexpr int limitPreset (int p) noexcept   { return p < 1 ? 0 : (p > 2 ? 2 : p); }

    static UiScale forPreset (int p) noexcept            { return { limitPreset (p) }; }

    float factor() const noexcept                        { return preset == 0 ? 1.0f : (preset == 1 ? 1.5f : 2.0f); }

    // s·v in single precision, as the drawing code computes it.
    float operator() (float v) const noexcept            { return factor() * v; }

    // R(s·v): the scaled value rounded half to even.
    int px (double v) const noexcept                     { return (int) roundHalfEven ((double) factor() * v); }

    // One pixel at 100 %, two at 150 % and 200 %.
    int lineWidth() const noexcept                       { return preset == 0 ? 1 : 2; }

    // A value that the design gives per preset rather than by formula.
    template <typename T>
    T perPreset (T at100, T at150, T at200) const noexcept { return preset == 0 ? at100 : (preset == 1 ? at150 : at200); }

    // A rectangle given at 100 % mapped to this scale: edges floored and ceiled
    // so the scaled rectangle covers the scaled original.
    juce::Rectangle<int> scaledRect (juce::Rectangle<int> r) const noexcept
    {
        const auto s = (double) factor();
        const auto x = (int) std::floor (r.getX() * s);
        const auto y = (int) std::floor (r.getY() * s);
        return { x, y, (int) std::ceil (r.getRight() * s) - x, (int) std::ceil (r.getBottom() * s) - y };
    }

    int windowWidth() const noexcept                     { return px (700); }
    int windowHeight() const noexcept                    { return px (400); }
};

// Half-to-even rounding of a float, for the painting code.
inline int roundToEven (double v) noexcept               { return (int) roundHalfEven (v); }

// An opacity byte: R(fraction · 255), limited to 0…255.
inline juce::uint8 opacityByte (double fraction) noexcept
{
    return (juce::uint8) std::clamp (roundToEven (fraction * 255.0), 0, 255);
}

} // namespace vembrik
