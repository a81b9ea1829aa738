// vembrik-artwork: draws the window background and the logo that the editor
// embeds, and optionally a mock of the window over them to look at.
#include "Background.h"
#include "Logo.h"
#include "Preview.h"

#include <juce_events/juce_events.h>

namespace
{
    // The background's noise comes from this seed, so a rerun gives the same picture.
    constexpr juce::int64 backgroundSeed = 0x56454d42;

    // Deletes the file first because a FileOutputStream on an existing file appends to it; returns
    // false if the stream won't open or encoding fails.
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // Reports on stderr with the tool's name and returns exit status 2, the same as a usage error.
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "vembrik-artwork: %s\n", message.toRawUTF8());
        return 2;
    }
}

int main (int argc, char** argv)
{
    // Sets up JUCE's GUI subsystems for the program's lifetime, which the image, font and SVG
    // drawing below rely on.
    juce::ScopedJuceInitialiser_GUI juce;

    // Accepts exactly OUTDIR, or OUTDIR --preview PREFIX; any other argument list prints usage.
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--preview"))
    {
        std::printf ("usage: vembrik-artwork OUTDIR [--preview PREFIX]\n"
                     "  writes OUTDIR/background.png and OUTDIR/logo.svg;\n"
                     "  --preview also writes PREFIX-100.png, -150.png and -200.png, the window mocked up over them\n");
        return 2;
    }

    // Relative paths are resolved against the current working directory.
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! outDir.createDirectory())
        return fail ("cannot create " + outDir.getFullPathName());

    const auto background = vembrik::artwork::renderBackground (backgroundSeed);
    if (! writePng (background, outDir.getChildFile ("background.png")))
        return fail ("cannot write background.png");

    // The SVG text is kept so the previews can draw this same logo.
    const auto logo = vembrik::artwork::writeLogoSvg (vembrik::artwork::buildLogoShapes());
    if (! outDir.getChildFile ("logo.svg").replaceWithText (logo, false, false, "\n"))
        return fail ("cannot write logo.svg");

    if (argc == 4)
    {
        // Names become PREFIX-100.png, PREFIX-150.png and PREFIX-200.png: roundToInt (1.5 × 100)
        // gives 150.
        const auto prefix = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).getFullPathName();
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
            if (! writePng (vembrik::artwork::renderPreview (background, logo, scale),
                            juce::File (prefix + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png")))
                return fail ("cannot write the preview");
    }
    return 0;
}
