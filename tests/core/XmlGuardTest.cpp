// The limits a state or settings text must keep before the framework's XML
// reader sees it.
#include "core/XmlGuard.h"

#include <gtest/gtest.h>

using namespace vembrik;

namespace
{
    // Builds `levels` nested empty <a> elements, so the nesting depth equals levels.
    juce::String nested (int levels)
    {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    }

    // A single element whose attribute holds `count` character references, each counted as one
    // escape.
    juce::String escapes (int count)
    {
        return "<P files=\"" + juce::String::repeatedString ("&#10;", count) + "\"/>";
    }
}

TEST (XmlGuard, DepthAndEscapesAreCountedWhereTheReaderSeesThem)
{
    namespace L = XmlLimits;
    struct Case { const char* what; juce::String text; bool within; };
    // Depth counts only elements open inside one another, and markup inside quotes, comments or
    // CDATA is not counted.
    const Case cases[] = {
        { "a state as we write it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS a=\"x&amp;y\">\n  <PARAM id=\"mix\" value=\"1.0\"/>\n</PARAMETERS>\n", true },
        { "as deep as allowed", nested (L::deepestNesting), true },
        { "one level deeper", nested (L::deepestNesting + 1), false },
        { "empty elements side by side do not add up", "<r>" + juce::String::repeatedString ("<a/>", 10000) + "</r>", true },
        { "as many escapes as allowed", escapes (L::mostEscapes), true },
        { "one escape more", escapes (L::mostEscapes + 1), false },
        { "escapes in text count too", "<r>" + juce::String::repeatedString ("&amp;", L::mostEscapes + 1) + "</r>", false },
        { "brackets inside quoted values are text", "<r v=\"<a><b>\" w='</r>'>" + nested (L::deepestNesting - 1) + "</r>", true },
        { "a quoted '>' does not end the tag early", "<r v=\">\"" + juce::String::repeatedString ("><a", L::deepestNesting) + ">", false },
        { "comments and CDATA are skipped", "<r><!-- <a><a><a> --><![CDATA[" + nested (200).replace ("</a>", "") + "]]></r>", true },
    };
    // Each failure message names its case.
    for (const auto& c : cases)
        EXPECT_EQ (isWithinXmlLimits (c.text), c.within) << c.what;

    // The size limit is checked on its own: largestBytes + 1 plain characters fail with no markup
    // at all.
    EXPECT_FALSE (isWithinXmlLimits (juce::String::repeatedString ("x", L::largestBytes + 1)));
}
