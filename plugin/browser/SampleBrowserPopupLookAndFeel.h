/*
 * Declares the menu look whose sizes follow a scale the editor sets through `setScaleFactor`. The
 * painting and measuring overrides read the scale only through `k()`, which holds it between 1 and
 * 2. A scale of 0.5 therefore draws as 1 and a scale of 3 as 2, while `getScaleFactor` returns the
 * stored value unchanged.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

// The dark, gold-lettered look of the browser's two popup menus (places and
// path). Carries the window's scale, kept current by the editor.
class SampleBrowserPopupLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SampleBrowserPopupLookAndFeel();

    void setScaleFactor (float s) noexcept   { scaleFactor = s; }
    float getScaleFactor() const noexcept     { return scaleFactor; }

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

private:
    float k() const noexcept                  { return juce::jlimit (1.0f, 2.0f, scaleFactor); }

    // The scale is 1 until the editor sets it, so a menu shown before then draws at normal size.
    float scaleFactor = 1.0f;
};

} // namespace vembrik
