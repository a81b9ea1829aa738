// vembrik-icon: draws the desktop icon as PNG files, one per size: the ring
// of the logo (without the wordmark, which is unreadable at icon sizes) on a
// dark rounded square.
//   vembrik-icon FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/vembrik.png
#include "VembrikArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
    const juce::Colour panelDark (0xFF171612);
    // The ring's bounds in the logo's 130 x 39 units; the wordmark starts at x = 37.
    const juce::Rectangle<float> ringArea (1.3f, 6.3f, 26.4f, 26.4f);

    juce::Image drawIcon (const juce::Drawable& logo, int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        const auto bounds = image.getBounds().toFloat();
        g.setColour (panelDark);
        g.fillRoundedRectangle (bounds, (float) size * 0.18f);   // corner radius as most desktop icons have
        g.reduceClipRegion (image.getBounds());
        logo.draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .getTransformToFit (ringArea, bounds.reduced ((float) size * 0.12f)));
        return image;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc < 3)
    {
        std::fputs ("usage: vembrik-icon FOLDER SIZE...\n", stderr);
        return 2;
    }

    const auto svg = juce::XmlDocument::parse (juce::String::fromUTF8 (VembrikArtwork::logo_svg, VembrikArtwork::logo_svgSize));
    const auto logo = svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;
    if (logo == nullptr)
    {
        std::fputs ("vembrik-icon: the embedded logo does not parse\n", stderr);
        return 1;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    for (int i = 2; i < argc; ++i)
    {
        const auto size = juce::String (argv[i]).getIntValue();
        if (size < 16 || size > 1024)
        {
            std::fprintf (stderr, "vembrik-icon: a size from 16 to 1024, got \"%s\"\n", argv[i]);
            return 2;
        }
        const auto file = folder.getChildFile (juce::String (size) + "x" + juce::String (size) + "/apps/vembrik.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::PNGImageFormat png;
        auto out = file.createOutputStream();
        if (out == nullptr || ! png.writeImageToStream (drawIcon (*logo, size), *out))
        {
            std::fprintf (stderr, "vembrik-icon: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
