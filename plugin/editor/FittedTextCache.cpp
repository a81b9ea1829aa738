/*
 * Draws fitted text from a stored glyph layout rather than laying it out on every paint. Each
 * layout is keyed on every input that shapes it: text, typeface name and style, font height, style
 * flags, target rectangle, justification, line limit and minimum horizontal scale. A miss builds
 * the layout with addFittedText and stores it, and a hit only draws it. All callers share one
 * function-local static map.
 */
#include "editor/FittedTextCache.h"

#include <map>
#include <tuple>

namespace vembrik
{

namespace
{
    using Key = std::tuple<juce::String, juce::String, float, int, int, int, int, int, int, int, float>;

    // Bounded: when it fills (a scale change brings new sizes), it starts over.
    constexpr size_t maximumEntries = 512;

    std::map<Key, juce::GlyphArrangement>& layouts()
    {
        static std::map<Key, juce::GlyphArrangement> cache;
        return cache;
    }
}

void drawFittedTextCached (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // Empty text, an empty area, or an area wholly outside the clip is neither laid out nor
    // cached.
    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    const auto& font = g.getCurrentFont();
    // The area's position is part of the key because the arrangement stores absolute glyph
    // positions. The same text drawn in two places therefore takes two entries.
    Key key { text, font.getTypefaceName() + "/" + font.getTypefaceStyle(), font.getHeight(),
              area.getX(), area.getY(), area.getWidth(), area.getHeight(),
              justification.getFlags(), maximumLines, font.getStyleFlags(), minimumHorizontalScale };

    auto& cache = layouts();
    auto found = cache.find (key);
    if (found == cache.end())
    {
        // The whole map is dropped at 512 entries. The entry being added is stored after the
        // clear, so it survives.
        if (cache.size() >= maximumEntries)
            cache.clear();
        juce::GlyphArrangement arrangement;
        arrangement.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                                   (float) area.getHeight(), justification, maximumLines, minimumHorizontalScale);
        found = cache.emplace (std::move (key), std::move (arrangement)).first;
    }
    found->second.draw (g);
}

} // namespace vembrik
