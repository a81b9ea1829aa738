/*
 * Paints the browser's popup menus at the window's scale, so borders, item heights, insets, fonts
 * and strokes all grow together. Every size goes through `k()`, the scale held between 1 and 2,
 * and through `R`. The constructor sets the menu colours. `getIdealPopupMenuItemSize` measures the
 * upper-case label with the same bold font that `drawPopupMenuItem` paints, so the measured width
 * matches the drawn text. Items lay out from the left with a moving cursor, an icon or a tick
 * first and then the label, while a submenu chevron is taken off the right end.
 */
#include "browser/SampleBrowserPopupLookAndFeel.h"

#include "editor/EditorPalette.h"
#include "editor/EditorScale.h"

namespace vembrik
{

namespace
{
    // Every pixel size in this file goes through this helper, via roundToEven on the value as a
    // double.
    int R (float v)   { return roundToEven ((double) v); }
}

SampleBrowserPopupLookAndFeel::SampleBrowserPopupLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, palette::panelDark);
    setColour (juce::PopupMenu::textColourId, palette::gold);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::menuHighlight);
    setColour (juce::PopupMenu::highlightedTextColourId, palette::cream);
    setColour (juce::PopupMenu::headerTextColourId, palette::cream);
}

void SampleBrowserPopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The edge width is the same as in the path bar: the rounded scale, at least 1. At scale 2 the
    // edge is 2 pixels wide and inset by 1, so the stroke is not clipped.
    const auto t = (float) std::max (R (k()), 1);
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (t / 2.0f);

    // The menu window is opaque: its corners outside the rounding get the
    // same dark fill instead of whatever was there.
    g.fillAll (palette::panelDark);
    g.setColour (palette::panelDark);
    g.fillRoundedRectangle (bounds, 3.0f * k());
    g.setColour (palette::menuEdge);
    g.drawRoundedRectangle (bounds, 3.0f * k(), t);
}

int SampleBrowserPopupLookAndFeel::getPopupMenuBorderSize()
{
    return R (2.0f * k());
}

juce::Font SampleBrowserPopupLookAndFeel::getPopupMenuFont()
{
    return juce::Font (9.0f * k(), juce::Font::bold);
}

void SampleBrowserPopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                               int& idealWidth, int& idealHeight)
{
    // A separator gets a fixed size that scales with the window: 120 by 7 at scale 1.
    if (isSeparator)
    {
        idealWidth = R (120.0f * k());
        idealHeight = R (7.0f * k());
        return;
    }
    idealHeight = R (22.0f * k());
    // The width fits the label upper-cased, as `drawPopupMenuItem` paints it, plus 34 scaled
    // pixels of room for the insets and the icon or tick column.
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text.toUpperCase())) + R (34.0f * k());
}

void SampleBrowserPopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isSeparator, bool isActive, bool isHighlighted,
                                                       bool isTicked, bool hasSubMenu, const juce::String& text,
                                                       const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                       const juce::Colour* textColour)
{
    const auto s = k();

    if (isSeparator)
    {
        const auto inset = R (8.0f * s);
        // The bar is at least 1 pixel high and is centred by subtracting half its height from the
        // centre. Its width drops to 0 rather than going negative in an item narrower than the two
        // insets.
        const auto barHeight = std::max (R (s), 1);
        g.setColour (palette::menuSeparator);
        g.fillRect (area.getX() + inset, area.getCentreY() - barHeight / 2,
                    std::max (area.getWidth() - 2 * inset, 0), barHeight);
        return;
    }

    const auto inner = area.reduced (R (3.0f * s), R (2.0f * s));
    auto colour = palette::gold;
    // The highlight fill is drawn only on active items. An inactive item keeps its normal colour,
    // faded to 42 % alpha, even under the mouse. An explicit item colour applies only when the
    // item is not highlighted.
    if (isHighlighted && isActive)
    {
        g.setColour (palette::menuHighlight);
        g.fillRoundedRectangle (inner.toFloat(), 3.0f * s);
        colour = palette::cream;
    }
    else
    {
        if (textColour != nullptr)
            colour = *textColour;
        if (! isActive)
            colour = colour.withMultipliedAlpha (0.42f);
    }

    // A cursor from the left edge of the text area; "remaining" is what is
    // left of the inner area to its right.
    auto x = inner.getX() + R (7.0f * s);
    const auto remaining = [&] { return std::max (inner.getRight() - x, 0); };

    if (icon != nullptr)
    {
        // The icon box is 12 scaled pixels, no taller than the item and no wider than what is
        // left. It is centred vertically in the row.
        const auto box = std::min (R (12.0f * s), inner.getHeight());
        const auto iconArea = juce::Rectangle<int> (x, inner.getY(), std::min (box, remaining()), inner.getHeight())
                                  .withSizeKeepingCentre (std::min (box, remaining()), box);
        icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred, isActive ? 0.85f : 0.35f);
        // The cursor moves past the icon and a 5-pixel gap, each step limited by `remaining()`, so
        // `x` never passes the inner right edge.
        x += std::min (box, remaining());
        x += std::min (R (5.0f * s), remaining());
    }
    else if (isTicked)
    {
        // The tick sits in a 14-pixel slot with 2-pixel margins. At scale 1 `m` is 14 − 4 = 10, so
        // the path runs from the middle of the left side down to x1 + 4 at the bottom and up to x1
        // + 10 at the top.
        const auto x1 = (float) (x + R (2.0f * s));
        const auto m = (float) std::max (std::min (R (14.0f * s), remaining()) - 2 * R (2.0f * s), 0);
        const auto top = (float) (inner.getY() + R (5.0f * s));
        const auto bottom = (float) (inner.getBottom() - R (5.0f * s));
        juce::Path tick;
        tick.startNewSubPath (x1, (top + bottom) / 2.0f);
        tick.lineTo (x1 + m / 2.0f - s, bottom);
        tick.lineTo (x1 + m, top);
        g.setColour (colour);
        g.strokePath (tick, juce::PathStrokeType ((float) std::max (R (1.4f * s), 1)));
        x += std::min (R (14.0f * s), remaining());
        x += std::min (R (3.0f * s), remaining());
    }
    else
    {
        // Without an icon or a tick, the label starts just 2 scaled pixels further in.
        x += std::min (R (2.0f * s), remaining());
    }

    auto right = inner.getRight();
    if (hasSubMenu)
    {
        // The chevron's width is taken off the right end of the text area. It points right, with
        // its tip w − 2s past its left side, and is drawn at 75 % of the text's alpha.
        const auto w = std::min (R (10.0f * s), remaining());
        right -= w;
        const auto cx = (float) right;
        juce::Path chevron;
        chevron.startNewSubPath (cx, (float) inner.getY() + 4.0f * s);
        chevron.lineTo (cx + (float) w - 2.0f * s, (float) inner.getCentreY());
        chevron.lineTo (cx, (float) inner.getBottom() - 4.0f * s);
        g.setColour (colour.withMultipliedAlpha (0.75f));
        g.strokePath (chevron, juce::PathStrokeType ((float) std::max (R (1.2f * s), 1)));
    }

    // The width is held at 0 when the icon, the tick and the chevron use up the whole row.
    const juce::Rectangle<int> textArea (x, inner.getY(), std::max (right - x, 0), inner.getHeight());
    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    // The label is upper-cased, matching the measurement in `getIdealPopupMenuItemSize`, and may
    // be squeezed to 82 % of its width.
    g.drawFittedText (text.toUpperCase(), textArea, juce::Justification::centredLeft, 1, 0.82f);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (juce::Font (7.5f * s, juce::Font::plain));
        // The shortcut text is drawn right-aligned over the same text area in a smaller plain
        // font.
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

} // namespace vembrik
