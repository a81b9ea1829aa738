/*
 * Builds the logo's two paths in a 130 x 39 coordinate space and writes them out as SVG. buildMark
 * unites a ring, made of a 144-point solid and a hole, with the outline of a stroked polyline
 * inside it. buildWordmark sets the letters left to right from x 37 with fixed tracking and
 * per-letter kerning. toSvgPathData turns any path's elements into M, L, Q, C and Z commands with
 * two-decimal numbers, and writeLogoSvg fills both paths with one shared gradient under the
 * nonzero rule, which depends on the opposite windings addPolygon gives solids and holes.
 */
#include "Logo.h"
#include "Letterforms.h"

namespace vembrik::artwork
{
    namespace
    {
        constexpr float documentHeight = 39.0f;
        const juce::Point<float> markCentre { 14.5f, documentHeight / 2.0f };

        juce::Path buildMark()
        {
            constexpr float outerRadius = 13.2f;
            // The inner edge of the ring is at 13.2 − 1.3 = 11.9.
            constexpr float ringStroke = 1.3f;
            juce::Path mark;

            std::vector<juce::Point<float>> outer, inner;
            constexpr int segments = 144;
            // The 144 segments are 2.5° apart.
            for (int i = 0; i < segments; ++i)
            {
                const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) segments;
                const juce::Point<float> unit { std::cos (angle), std::sin (angle) };
                outer.push_back (markCentre + unit * outerRadius);
                inner.push_back (markCentre + unit * (outerRadius - ringStroke));
            }
            addPolygon (mark, outer, false);
            addPolygon (mark, inner, true);

            // A hit: quiet, a sharp attack, then ringing that dies away.
            const juce::Point<float> wave[] { { -8.8f, 0.0f }, { -4.7f, 0.0f }, { -2.7f, -8.2f }, { -0.3f, 7.4f },
                                              { 1.9f, -4.9f }, { 3.9f, 2.9f }, { 5.7f, -1.5f }, { 7.2f, 0.5f }, { 8.8f, 0.0f } };
            juce::Path line;
            // Wave points are offsets from the centre; the farthest, (−2.7, −8.2), lies about 8.6
            // away, so even with half the 1.45 stroke the line stays clear of the ring's 11.9
            // inner edge.
            line.startNewSubPath (markCentre + wave[0]);
            for (size_t i = 1; i < std::size (wave); ++i)
                line.lineTo (markCentre + wave[i]);

            juce::Path outline;
            juce::PathStrokeType (1.45f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (outline, line, {}, 8.0f);
            mark.addPath (outline);
            return mark;
        }

        juce::Path buildWordmark()
        {
            const LetterMetrics metrics { 13.4f, 25.6f, 1.7f };
            constexpr float tracking = 4.6f;
            // Small optical corrections: the V's open foot and the K's open
            // shoulder make their gaps look larger than the others.
            const std::pair<juce::juce_wchar, float> letters[] {
                { 'V', -0.5f }, { 'E', 0.0f }, { 'M', 0.0f }, { 'B', 0.0f }, { 'R', 0.0f }, { 'I', 0.0f }, { 'K', 0.0f }
            };

            juce::Path wordmark;
            auto x = 37.0f;
            for (const auto& [letter, kerning] : letters)
                x += addLetter (wordmark, letter, x, metrics) + tracking + kerning;
            return wordmark;
        }

        juce::String formatNumber (float value)
        {
            // Two decimals, then trailing zeros and a bare point are dropped: 13.40 gives 13.4,
            // 37.00 gives 37, and a tiny negative printed as -0.00 becomes -0 and then 0.
            auto text = juce::String (value, 2);
            if (text.containsChar ('.'))
                text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
            return text == "-0" ? juce::String ("0") : text;
        }
    }

    LogoShapes buildLogoShapes()
    {
        return { buildMark(), buildWordmark() };
    }

    juce::String toSvgPathData (const juce::Path& path)
    {
        juce::StringArray parts;
        const auto point = [] (float x, float y) { return formatNumber (x) + " " + formatNumber (y); };

        for (juce::Path::Iterator it (path); it.next();)
        {
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath: parts.add ("M" + point (it.x1, it.y1)); break;
                case juce::Path::Iterator::lineTo:          parts.add ("L" + point (it.x1, it.y1)); break;
                case juce::Path::Iterator::quadraticTo:     parts.add ("Q" + point (it.x1, it.y1) + " " + point (it.x2, it.y2)); break;
                case juce::Path::Iterator::cubicTo:         parts.add ("C" + point (it.x1, it.y1) + " " + point (it.x2, it.y2) + " " + point (it.x3, it.y3)); break;
                case juce::Path::Iterator::closePath:       parts.add ("Z"); break;
                default: break;
            }
        }
        // Commands are joined with no separator; each command letter ends the number before it, as
        // in M1 2L3 4.
        return parts.joinIntoString ("");
    }

    juce::String writeLogoSvg (const LogoShapes& shapes)
    {
        // One gold gradient from a pale top to a deeper base, in document
        // coordinates so the mark and the letters share it.
        juce::String svg;
        svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"130\" height=\"39\" viewBox=\"0 0 130 39\">\n"
            << "  <defs>\n"
            << "    <linearGradient id=\"gold\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"6\" x2=\"0\" y2=\"33\">\n"
            << "      <stop offset=\"0\" stop-color=\"#F6E6B3\"/>\n"
            << "      <stop offset=\"0.5\" stop-color=\"#D5BF7A\"/>\n"
            << "      <stop offset=\"1\" stop-color=\"#A3854A\"/>\n"
            << "    </linearGradient>\n"
            << "  </defs>\n"
            << "  <path fill=\"url(#gold)\" fill-rule=\"nonzero\" d=\"" << toSvgPathData (shapes.mark) << "\"/>\n"
            << "  <path fill=\"url(#gold)\" fill-rule=\"nonzero\" d=\"" << toSvgPathData (shapes.wordmark) << "\"/>\n"
            << "</svg>\n";
        return svg;
    }
}
