/*
 * Parses and describes command-line parameter values given as ID=VALUE. readParameterSetting
 * splits the text at its first "=", looks the id up in the parameter table and reads the value
 * according to the parameter's kind. A toggle or a choice takes a word or a whole number, and a
 * number must lie within the definition's start to end range. Every number goes through
 * readNumber. describeAcceptedValues, unitOf and plainNumber build both the error text and the
 * --help lines, so the two always say the same thing.
 */
#include "ParameterArguments.h"

#include <cmath>
#include <cstdlib>

namespace vembrik::render
{

std::optional<double> readNumber (const juce::String& text)
{
    // The text is trimmed first, so " 0.5 " is read. "0.5 ms" is not, because strtod must consume
    // everything up to the end.
    const auto utf8 = text.trim().toStdString();
    // strtod would read "0x10" as 16, so any x rules the text out. An empty string must be refused
    // here: strtod would consume nothing and leave end at the terminating '\0', which the check
    // below would take as a valid 0.
    if (utf8.empty() || utf8.find_first_of ("xX") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    // isfinite refuses "inf" and "nan". It also refuses values that overflow to infinity, such as
    // "1e999".
    if (end == nullptr || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String plainNumber (double value)
{
    // %g keeps six significant digits: 0.5 gives "0.5", 20000 gives "20000" and 1234567 gives
    // "1.23457e+06".
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

namespace
{
    juce::String quotedChoice (const ParameterDefinition& d, int index)
    {
        // Gives the index, then the quoted name. The index must lie within choices.
        return juce::String (index) + " \"" + d.choices[(size_t) index] + "\"";
    }

    // A choice by index (a whole number) or by name in any letter case.
    std::optional<float> readChoice (const ParameterDefinition& d, const juce::String& value)
    {
        // Names are tried before numbers, in any letter case.
        for (int i = 0; i < d.choiceCount; ++i)
            if (value.equalsIgnoreCase (d.choices[(size_t) i]))
                return (float) i;

        const auto number = readNumber (value);
        // Only whole numbers from 0 to choiceCount - 1 pass. With three choices, "2" is read,
        // while "2.5" and "3" are refused.
        if (! number || *number != std::floor (*number) || *number < 0 || *number > d.choiceCount - 1)
            return std::nullopt;
        return (float) *number;
    }

    std::optional<float> readToggle (const juce::String& value)
    {
        if (value.equalsIgnoreCase ("off"))
            return 0.0f;
        if (value.equalsIgnoreCase ("on"))
            return 1.0f;
        const auto number = readNumber (value);
        // Besides the two words, only exactly 0 or 1 is taken. "0.0" and "1e0" also pass, since
        // they go through readNumber.
        if (! number || (*number != 0.0 && *number != 1.0))
            return std::nullopt;
        return (float) *number;
    }
}

juce::String unitOf (ParameterTextForm form)
{
    switch (form)
    {
        case ParameterTextForm::milliseconds:
        case ParameterTextForm::linkWindow:     return " ms";
        case ParameterTextForm::decibels:       return " dB";
        case ParameterTextForm::hertz:
        case ParameterTextForm::kilohertz:      return " Hz";   // the plain value is in Hz, whatever the text shows
        case ParameterTextForm::framework:
        case ParameterTextForm::detail:
        case ParameterTextForm::sensitivity:
        case ParameterTextForm::percent:
        case ParameterTextForm::curve:          break;
    }
    // Forms without a unit give an empty string, so callers can append the result without
    // checking.
    return {};
}

juce::String describeAcceptedValues (const ParameterDefinition& d)
{
    switch (d.kind)
    {
        case ParameterKind::toggle:
            return "0 or 1 (off or on)";

        case ParameterKind::choice:
        {
            juce::String text;
            for (int i = 0; i < d.choiceCount; ++i)
                text << (i == 0 ? "" : (i + 1 < d.choiceCount ? ", " : " or ")) << quotedChoice (d, i);
            return text;
        }

        case ParameterKind::number:
            break;
    }
    // Only the number kind reaches this point.
    return "from " + plainNumber (d.start) + " to " + plainNumber (d.end) + unitOf (d.text);
}

juce::String describeDefault (const ParameterDefinition& d)
{
    // A choice's default is stored as its index, cast to int and shown with its name. A toggle's
    // default is a bare 0 or 1, while a number's default carries its unit.
    if (d.kind == ParameterKind::choice)
        return quotedChoice (d, (int) d.defaultValue);
    return plainNumber (d.defaultValue) + (d.kind == ParameterKind::number ? unitOf (d.text) : juce::String());
}

std::optional<ParameterSetting> readParameterSetting (const juce::String& text, juce::String& error)
{
    // The text is split at the first "=", so "a=b=c" gives id "a" and value "b=c".
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = text.fromFirstOccurrenceOf ("=", false, false).trim();
    // Without an "=", the id part would be the whole text, so the text is checked for "="
    // separately.
    if (! text.contains ("=") || id.isEmpty())
    {
        error = "--set needs ID=VALUE, got \"" + text + "\"";
        return std::nullopt;
    }

    const auto* d = findParameter (id.toRawUTF8());
    if (d == nullptr)
    {
        error = "unknown parameter " + id + " (--help lists them)";
        return std::nullopt;
    }

    std::optional<float> plain;
    // Toggle and choice failures, and numbers out of range, leave plain empty and fall through to
    // the shared message below. Only text that is not a number at all gets its own message.
    switch (d->kind)
    {
        case ParameterKind::toggle: plain = readToggle (value); break;
        case ParameterKind::choice: plain = readChoice (*d, value); break;
        case ParameterKind::number:
        {
            const auto number = readNumber (value);
            if (! number)
            {
                error = "the value of " + id + " is not a number: \"" + value + "\"";
                return std::nullopt;
            }
            // Compared as given, so that 1.0000001 is refused rather than
            // rounded into the range by the conversion to float.
            if (*number >= d->start && *number <= d->end)
                plain = (float) *number;
            break;
        }
    }

    if (! plain)
    {
        error = id + " must be " + describeAcceptedValues (*d) + ", got \"" + value + "\"";
        return std::nullopt;
    }
    // definition is the table entry that findParameter returned.
    return ParameterSetting { d, *plain };
}

} // namespace vembrik::render
