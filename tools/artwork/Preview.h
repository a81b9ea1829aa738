// A mock of the editor window over the artwork, to judge the artwork in
// context: the logo, header buttons, a sample matrix, scope, meters, knobs
// and captions drawn roughly the way the editor draws them.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vembrik::artwork
{
    // scale is the interface scale (1, 1.5 or 2).
    juce::Image renderPreview (const juce::Image& background, const juce::String& logoSvg, float scale);
}
