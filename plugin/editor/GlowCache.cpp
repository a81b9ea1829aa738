#include "editor/GlowCache.h"

#include <map>

namespace vembrik
{

namespace
{
    struct Mask
    {
        juce::Image image;
        juce::Point<int> origin;
    };

    // Bounded: when it fills (a scale change brings new shapes), it starts over.
    constexpr size_t maximumEntries = 512;

    std::map<juce::String, Mask>& masks()
    {
        static std::map<juce::String, Mask> cache;
        return cache;
    }

    // The drop shadow of the shape in white on an empty single-channel image:
    // exactly the blurred mask the framework colours when it draws a shadow.
    Mask makeMask (const juce::Path& shape, int radius)
    {
        const auto area = shape.getBounds().getSmallestIntegerContainer().expanded (radius + 1);
        Mask mask { juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true), area.getPosition() };
        auto local = shape;
        local.applyTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        juce::Graphics g (mask.image);
        juce::DropShadow (juce::Colours::white, radius, {}).drawForPath (g, local);
        return mask;
    }
}

void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius)
{
    if (radius <= 0 || colour.getAlpha() == 0)
        return;

    auto& cache = masks();
    const auto key = shape.toString() + "|" + juce::String (radius);
    auto found = cache.find (key);
    if (found == cache.end())
    {
        if (cache.size() >= maximumEntries)
            cache.clear();
        found = cache.emplace (key, makeMask (shape, radius)).first;
    }

    const auto& mask = found->second;
    if (mask.image.getWidth() > 2 && mask.image.getHeight() > 2)
    {
        g.setColour (colour);
        g.drawImageAt (mask.image, mask.origin.x, mask.origin.y, true);
    }
}

void drawGlow (juce::Graphics& g, juce::Rectangle<float> shape, juce::Colour colour, int radius)
{
    juce::Path p;
    p.addRectangle (shape);
    drawGlow (g, p, colour, radius);
}

} // namespace vembrik
