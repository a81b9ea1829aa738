#include "browser/SampleBrowserColumnModel.h"

#include <gtest/gtest.h>

using namespace vembrik;

namespace
{
    // Paints one row on a transparent image and counts the painted pixels
    // in columns [fromX, toX).
    int paintedPixels (const juce::Image& image, int fromX, int toX)
    {
        int n = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                n += image.getPixelAt (x, y).getAlpha() > 40 ? 1 : 0;
        return n;
    }

    juce::Image row (bool isFolder, bool selected, const juce::String& name, int preset)
    {
        const auto sc = UiScale::forPreset (preset);
        juce::Image image (juce::Image::ARGB, sc.px (112), sc.px (19), true);
        juce::Graphics g (image);
        paintBrowserColumnRow (g, image.getWidth(), image.getHeight(), selected, name, isFolder, sc);
        return image;
    }
}

TEST (BrowserRowPainting, ALongNameStopsBeforeTheChevronThatFoldersAlwaysShow)
{
    const juce::String longName ("A folder name far too long for any column of the browser");
    for (int preset = 0; preset < 3; ++preset)
    {
        const auto sc = UiScale::forPreset (preset);
        const auto width = sc.px (112);
        // The strip right of the text area, where only the chevron may draw.
        const auto stripFrom = width - sc.px (18) + sc.px (8) + 1, stripTo = width - sc.px (6);

        EXPECT_GT (paintedPixels (row (true, false, longName, preset), stripFrom, stripTo), 0) << "preset " << preset;
        EXPECT_EQ (paintedPixels (row (false, false, longName, preset), stripFrom, stripTo), 0) << "preset " << preset;
        EXPECT_GT (paintedPixels (row (false, false, longName, preset), sc.px (8), stripFrom), 0) << "the text itself";
    }
}

TEST (BrowserRowPainting, ASelectedRowIsFramedAndOthersAreNot)
{
    const auto selected = row (false, true, "Kick.wav", 0);
    const auto plain = row (false, false, "Kick.wav", 0);
    // Right of the short name: the selected row's fill, nothing on the other.
    EXPECT_GT (selected.getPixelAt (100, 9).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (100, 9).getAlpha(), 0);
    EXPECT_GT (selected.getPixelAt (56, 1).getAlpha(), plain.getPixelAt (56, 1).getAlpha()) << "the frame's edge";
}
