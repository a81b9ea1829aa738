#pragma once

#include <juce_core/juce_core.h>

namespace vembrik
{

// The framework's XML reader recurses once per nested element (tens of
// thousands of levels overflow the stack) and slows down with the square of
// the escaped characters in a value. States and settings files we write are
// two or three levels deep and escape a character or two per sample path;
// text far beyond that was not written by us and is refused before the
// reader sees it.
namespace XmlLimits
{
    constexpr int deepestNesting = 64;
    constexpr int mostEscapes = 20000;          // a newline per sample path: 20,000 files, which the reader takes in a third of a second
    constexpr int largestBytes = 16 * 1024 * 1024;
}

// True when `text` stays within the limits above: a quick scan of its tags,
// quoted values, comments and character references, not a full check of the
// XML (the reader does that).
bool isWithinXmlLimits (const juce::String& text);

// The same for a file's contents, without reading a file larger than the limit.
bool isWithinXmlLimits (const juce::File& file);

} // namespace vembrik
