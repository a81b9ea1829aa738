// The product logo: a drum-hit mark (a ring with a ringing transient inside)
// and the letter-spaced wordmark, in gold, as a 130 x 39 SVG document.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik::artwork
{
    struct LogoShapes
    {
        juce::Path mark;      // ring and transient, filled outlines
        juce::Path wordmark;  // the letters, filled outlines
    };

    LogoShapes buildLogoShapes();

    // The whole SVG document; shapes become path data, with no text elements.
    juce::String writeLogoSvg (const LogoShapes& shapes);

    // SVG path data for any path (lines and curves), coordinates to 0.01.
    juce::String toSvgPathData (const juce::Path& path);
}
