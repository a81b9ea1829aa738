// The embedded window artwork: the background must decode at four times the
// window size with its three bands where the editor's layout expects them,
// and the logo must parse and draw through the framework's SVG support.
#include "VembrikArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace
{
    constexpr int backgroundWidth = 2800;
    constexpr int backgroundHeight = 1600;
    // The black panel spans 17.5 % to 67.5 % of the height.
    constexpr int panelTopRow = backgroundHeight * 175 / 1000;
    constexpr int panelBottomRow = backgroundHeight * 675 / 1000;
    // One window pixel at 100 % is four image pixels.
    constexpr int windowPixel = backgroundWidth / 700;

    juce::Image decodeBackground()
    {
        return juce::ImageFileFormat::loadFrom (VembrikArtwork::background_png, (size_t) VembrikArtwork::background_pngSize);
    }

    std::unique_ptr<juce::XmlElement> parseLogo()
    {
        return juce::parseXML (juce::String::fromUTF8 (VembrikArtwork::logo_svg, VembrikArtwork::logo_svgSize));
    }

    float luma (juce::Colour c)
    {
        return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
    }

    struct RowStatistics
    {
        float mean = 0.0f;
        // Mean difference between a pixel and the one below it: brushed metal
        // changes from row to row, a smooth gradient or a flat fill hardly does.
        float rowToRowChange = 0.0f;
    };

    RowStatistics measureRows (const juce::Image& image, int firstRow, int endRow)
    {
        double sum = 0.0, change = 0.0;
        const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto value = luma (bits.getPixelColour (x, y));
                sum += value;
                if (y + 1 < endRow)
                    change += std::abs (value - luma (bits.getPixelColour (x, y + 1)));
            }
        const auto width = (double) image.getWidth();
        return { (float) (sum / ((endRow - firstRow) * width)),
                 (float) (change / (juce::jmax (1, endRow - firstRow - 1) * width)) };
    }

    int countElementsNamed (const juce::XmlElement& element, const juce::String& name)
    {
        auto count = element.hasTagNameIgnoringNamespace (name) ? 1 : 0;
        for (auto* child : element.getChildIterator())
            count += countElementsNamed (*child, name);
        return count;
    }
}

TEST (Background, DecodesOpaqueAtFourTimesTheWindowSize)
{
    const auto image = decodeBackground();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), backgroundWidth);
    EXPECT_EQ (image.getHeight(), backgroundHeight);

    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    for (const auto& corner : { juce::Point<int> (0, 0), { backgroundWidth - 1, backgroundHeight - 1 } })
        EXPECT_EQ (bits.getPixelColour (corner.x, corner.y).getAlpha(), 255);
}

TEST (Background, PanelIsBlackFromEdgeToEdge)
{
    // The scope and the matrix are painted on this panel; any drawing here
    // would show through between them.
    const auto image = decodeBackground();
    ASSERT_TRUE (image.isValid());
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);

    int brightest = 0;
    for (int y = panelTopRow; y < panelBottomRow; ++y)
        for (int x = 0; x < backgroundWidth; ++x)
        {
            const auto c = bits.getPixelColour (x, y);
            brightest = juce::jmax (brightest, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }
    EXPECT_LE (brightest, 2);
}

TEST (Background, BandsAreTexturedMetalUpToThePanel)
{
    const auto image = decodeBackground();
    ASSERT_TRUE (image.isValid());

    struct Band { const char* name; int firstRow; int endRow; };
    // Each band is measured whole, and again in a strip a few window pixels
    // from the panel's edge, so a band that stops short of the panel fails.
    const Band bands[] {
        { "top band", 0, panelTopRow },
        { "bottom band", panelBottomRow, backgroundHeight },
        { "top band next to the panel", panelTopRow - 8 * windowPixel, panelTopRow - 5 * windowPixel },
        { "bottom band next to the panel", panelBottomRow + 5 * windowPixel, panelBottomRow + 8 * windowPixel },
    };

    for (const auto& band : bands)
    {
        SCOPED_TRACE (band.name);
        const auto statistics = measureRows (image, band.firstRow, band.endRow);
        // Dark metal: clearly lighter than the panel, far from white.
        EXPECT_GT (statistics.mean, 0.05f);
        EXPECT_LT (statistics.mean, 0.4f);
        // Brushed: rows differ by at least one 8-bit step on average.
        EXPECT_GT (statistics.rowToRowChange, 1.0f / 255.0f);
    }
}

TEST (Logo, IsA130By39DocumentOfPathsWithoutText)
{
    const auto svg = parseLogo();
    ASSERT_NE (svg, nullptr);
    EXPECT_TRUE (svg->hasTagNameIgnoringNamespace ("svg"));
    EXPECT_EQ (svg->getStringAttribute ("width"), "130");
    EXPECT_EQ (svg->getStringAttribute ("height"), "39");
    EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 130 39");
    // The framework's SVG text support is too thin to rely on.
    EXPECT_EQ (countElementsNamed (*svg, "text"), 0);
    EXPECT_GT (countElementsNamed (*svg, "path"), 0);
}

TEST (Logo, DrawsGoldMarkAndWordmarkInsideItsBox)
{
    const auto svg = parseLogo();
    ASSERT_NE (svg, nullptr);
    const auto drawable = juce::Drawable::createFromSVG (*svg);
    ASSERT_NE (drawable, nullptr);

    const auto bounds = drawable->getDrawableBounds();
    EXPECT_GE (bounds.getX(), 0.0f);
    EXPECT_GE (bounds.getY(), 0.0f);
    EXPECT_LE (bounds.getRight(), 130.0f);
    EXPECT_LE (bounds.getBottom(), 39.0f);

    // Drawn at 200 %, as the editor does at its largest size.
    constexpr int scale = 2;
    juce::Image image (juce::Image::ARGB, 130 * scale, 39 * scale, true);
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    // Coverage in the mark (left) and in the wordmark (right), and the colour
    // of what is covered: gold, hue about 45 degrees like 0xFFD5BF7A.
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    int markPixels = 0, wordmarkPixels = 0;
    double red = 0.0, green = 0.0, blue = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = bits.getPixelColour (x, y);
            if (c.getAlpha() < 200)
                continue;
            (x < 30 * scale ? markPixels : wordmarkPixels) += 1;
            red += c.getFloatRed();
            green += c.getFloatGreen();
            blue += c.getFloatBlue();
        }

    const auto area = image.getWidth() * image.getHeight();
    EXPECT_GT (markPixels, area / 100);
    EXPECT_GT (wordmarkPixels, area / 20);
    EXPECT_LT (markPixels + wordmarkPixels, area / 2);

    const auto covered = (double) (markPixels + wordmarkPixels);
    ASSERT_GT (covered, 0.0);
    const auto average = juce::Colour::fromFloatRGBA ((float) (red / covered), (float) (green / covered), (float) (blue / covered), 1.0f);
    EXPECT_NEAR (average.getHue() * 360.0f, 45.0f, 8.0f);
    EXPECT_GT (average.getSaturation(), 0.3f);
    EXPECT_GT (average.getBrightness(), 0.55f);
}

// Drawables are components; the framework wants its GUI machinery running.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
