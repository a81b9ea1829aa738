/*
 * Builds the host parameters from `parameterTable`, each number parameter with the text forms its
 * definition names, and gives the engine each parameter's raw value in table order. Text is read
 * through `readLeadingNumber`, which scans a sign, digits, a point and a complete exponent and
 * hands only that prefix to `strtod`, so trailing units or words are ignored. The `Text` functions
 * turn stored values into display text and turn entered text back into values limited to the
 * definition's range. `textFunctionsOf` pairs these functions per form, and `makeNumber`,
 * `makeToggle` and `makeChoice` wrap them in the framework's parameter types.
 */
#include "core/Parameters.h"

#include "engine/PlainNumbers.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vembrik
{

double readLeadingNumber (const juce::String& text) noexcept
{
    // The scan works on the UTF-8 bytes, so any non-ASCII character simply ends the number.
    const auto utf8 = text.toStdString();
    size_t i = 0;
    const auto n = utf8.size();

    while (i < n && (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\n' || utf8[i] == '\r'
                     || utf8[i] == '\f' || utf8[i] == '\v'))
        ++i;

    const auto start = i;
    auto isDigit = [&] (size_t p) { return p < n && utf8[p] >= '0' && utf8[p] <= '9'; };

    // A sign with no digits after it reads as 0: both "-" and "-.e5" return 0 below.
    if (i < n && (utf8[i] == '+' || utf8[i] == '-'))
        ++i;

    // `digits` counts the integer and fraction digits together, so ".5" and "5." are numbers while
    // "." alone is not.
    size_t digits = 0;
    while (isDigit (i)) { ++i; ++digits; }

    if (i < n && utf8[i] == '.')
    {
        ++i;
        while (isDigit (i)) { ++i; ++digits; }
    }

    if (digits == 0)
        return 0.0;

    // An exponent only counts when digits follow it ("5e" reads as 5).
    if (i < n && (utf8[i] == 'e' || utf8[i] == 'E'))
    {
        auto p = i + 1;
        if (p < n && (utf8[p] == '+' || utf8[p] == '-'))
            ++p;
        if (isDigit (p))
        {
            while (isDigit (p)) ++p;
            i = p;
        }
    }

    // Only the scanned prefix reaches `strtod`, so "12.5 ms" reads as 12.5 and "1e5x" as 100000.
    // Text such as "inf" never reaches it and gives 0, and "0x10" stops at the 'x' and reads as 0.
    const auto number = utf8.substr (start, i - start);
    return std::strtod (number.c_str(), nullptr);
}

namespace
{
    using Definition = ParameterDefinition;

    // At most six significant digits, no trailing zeros: the standard stream form.
    juce::String generalForm (float v)
    {
        std::ostringstream os;
        os << v;
        return juce::String (os.str());
    }

    juce::String oneDecimal (float v)
    {
        char text[64];
        // The value always gets exactly one decimal, whatever its size: 12000 shows as "12000.0".
        std::snprintf (text, sizeof (text), "%.1f", (double) v);
        return juce::String (text);
    }

    juce::String withoutTrailingPercent (const juce::String& text)
    {
        // The text is lower-cased here, so the unit checks that follow ("db", "khz") match any
        // case.
        auto t = text.toLowerCase().trim();
        if (t.endsWithChar ('%'))
            t = t.dropLastCharacters (1).trim();
        return t;
    }

    // Limited in double precision first, so a huge entry never overflows the float.
    float limited (double v, float lo, float hi)
    {
        return (float) limitedOrLowest (v, (double) lo, (double) hi);
    }

    float limitedToRange (double v, const Definition& d)
    {
        return limited (v, d.start, d.end);
    }

    // Text forms: value to text and text to value, given the parameter's
    // definition for its range.
    namespace Text
    {
        // The value is stored as 0…1 and shown as 0…100: 0.375 shows as "37.5".
        juce::String detailToText (float v, const Definition&)      { return generalForm (juce::jlimit (0.0f, 100.0f, v * 100.0f)); }

        float textToDetail (const juce::String& text, const Definition& d)
        {
            auto t = withoutTrailingPercent (text);

            // A dB entry is first limited between the thresholds of the map's last and first
            // entries, and only then converted by `thresholdDbToDetail`.
            if (t.endsWith ("db"))
                return thresholdDbToDetail (limited (readLeadingNumber (t.dropLastCharacters (2).trim()),
                                                     detailThresholdMap.back().thresholdDb,
                                                     detailThresholdMap.front().thresholdDb));

            // Anything else is a percentage: "40%" and "40" both give 0.4 before limiting.
            return limitedToRange (readLeadingNumber (t) * 0.01, d);
        }

        // Shown as a percentage of the range's end (0.8 shows as 100).
        juce::String sensitivityToText (float v, const Definition& d)
        {
            // With a range end of 0.8, a value of 0.4 shows as "50".
            return generalForm (juce::jlimit (0.0f, 100.0f, v / d.end * 100.0f));
        }

        float textToSensitivity (const juce::String& text, const Definition& d)
        {
            // This is the inverse of the text form above: "50" with a range end of 0.8 gives 0.5 ×
            // 0.8 = 0.4.
            return limitedToRange (readLeadingNumber (withoutTrailingPercent (text)) * 0.01 * d.end, d);
        }

        juce::String millisecondsToText (float v, const Definition&) { return generalForm (v) + " ms"; }
        juce::String percentToText (float v, const Definition&)     { return generalForm (v * 100.0f) + " %"; }
        float textToPercent (const juce::String& text, const Definition& d) { return limitedToRange (readLeadingNumber (text) * 0.01, d); }
        juce::String decibelsToText (float v, const Definition&)    { return oneDecimal (v) + " dB"; }
        // The curve shows as value × 100, rounded half to even and with no unit: 0.125 shows as
        // "12". It is read back through `textToPercent`.
        juce::String curveToText (float v, const Definition&)       { return juce::String (roundHalfEven ((double) v * 100.0)); }
        juce::String hertzToText (float v, const Definition&)       { return juce::String (roundHalfEven ((double) v)) + "Hz"; }
        float textToRangedNumber (const juce::String& text, const Definition& d) { return limitedToRange (readLeadingNumber (text), d); }
        // 8500 shows as "8.5kHz".
        juce::String kilohertzToText (float v, const Definition&)   { return oneDecimal (v / 1000.0f) + "kHz"; }

        float textToLowPassHz (const juce::String& text, const Definition& d)
        {
            auto t = text.toLowerCase().trim();

            // "2.5 kHz" reads as 2500. A bare number is taken as Hz, so "2.5" gives 2.5 before
            // limiting.
            if (t.endsWith ("khz"))
                return limitedToRange (readLeadingNumber (t.dropLastCharacters (3).trim()) * 1000.0, d);

            return limitedToRange (readLeadingNumber (t), d);
        }

        juce::String linkWindowToText (float v, const Definition&)  { return oneDecimal (v) + " ms"; }

        // "The number, unchanged": the framework limits it to the range afterwards.
        float textToPlainNumber (const juce::String& text, const Definition&)
        {
            const auto v = readLeadingNumber (text);
            return std::isnan (v) ? 0.0f : (float) v;
        }
    }

    using ToText = juce::String (*) (float, const Definition&);
    using FromText = float (*) (const juce::String&, const Definition&);

    struct TextFunctions
    {
        ToText toText;      // nullptr: the framework's own form
        FromText fromText;
    };

    TextFunctions textFunctionsOf (ParameterTextForm form)
    {
        using F = ParameterTextForm;
        switch (form)
        {
            case F::detail:       return { Text::detailToText, Text::textToDetail };
            case F::sensitivity:  return { Text::sensitivityToText, Text::textToSensitivity };
            case F::milliseconds: return { Text::millisecondsToText, Text::textToPlainNumber };
            case F::percent:      return { Text::percentToText, Text::textToPercent };
            case F::decibels:     return { Text::decibelsToText, Text::textToPlainNumber };
            case F::curve:        return { Text::curveToText, Text::textToPercent };
            case F::hertz:        return { Text::hertzToText, Text::textToRangedNumber };
            case F::kilohertz:    return { Text::kilohertzToText, Text::textToLowPassHz };
            case F::linkWindow:   return { Text::linkWindowToText, Text::textToRangedNumber };
            // The framework's own text, read with our number reader: the
            // framework's overflows its integers on a long run of digits or a
            // huge exponent (undefined behaviour), where ours saturates.
            case F::framework:    break;
        }
        return { nullptr, Text::textToPlainNumber };
    }

    std::unique_ptr<juce::RangedAudioParameter> makeNumber (const Definition& d)
    {
        // Both lambdas capture `d` by reference, and here it refers to an entry of
        // `parameterTable`. The table entry must therefore outlive the parameter that calls back
        // into it.
        const auto text = textFunctionsOf (d.text);
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withValueFromStringFunction ([&d, text] (const juce::String& t) { return text.fromText (t, d); });
        // Without a `toText` function, the framework's default display string stays in place.
        if (text.toText != nullptr)
            attributes = attributes.withStringFromValueFunction ([&d, text] (float v, int) { return text.toText (v, d); });

        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { d.id, 0 }, d.name,
                                                            juce::NormalisableRange<float> (d.start, d.end, d.step, d.skew),
                                                            d.defaultValue, attributes);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeToggle (const Definition& d)
    {
        auto attributes = juce::AudioParameterBoolAttributes().withValueFromStringFunction ([] (const juce::String& text)
        {
            const auto lower = text.toLowerCase();
            // Words are matched whole after lower-casing, with no trimming. " on" therefore falls
            // through to the number reader, which skips the space, finds no digits and reads it as
            // off.
            for (auto* on : { "on", "yes", "true" })
                if (lower == juce::String (on))
                    return true;
            for (auto* off : { "off", "no", "false" })
                if (lower == juce::String (off))
                    return false;
            // "0.7" gives off, while "2" and "-1.5" give on.
            return std::trunc (readLeadingNumber (text)) != 0.0;   // the whole-number part, as the framework reads it
        });
        // A default above 0.5 starts the toggle on.
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { d.id, 0 }, d.name, d.defaultValue > 0.5f, attributes);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeChoice (const Definition& d)
    {
        juce::StringArray choices;
        // Only the first `choiceCount` names are used. The default index is the stored default
        // truncated to an integer.
        for (int i = 0; i < d.choiceCount; ++i)
            choices.add (d.choices[(size_t) i]);
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { d.id, 0 }, d.name, choices, (int) d.defaultValue);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The table's order becomes the host order, and `engineParametersOf` below walks the same
    // table by the same indices.
    for (const auto& d : parameterTable)
    {
        switch (d.kind)
        {
            case ParameterKind::number: layout.add (makeNumber (d)); break;
            case ParameterKind::toggle: layout.add (makeToggle (d)); break;
            case ParameterKind::choice: layout.add (makeChoice (d)); break;
        }
    }

    return layout;
}

EngineParameters engineParametersOf (juce::AudioProcessorValueTreeState& tree)
{
    EngineParameters p;
    for (size_t i = 0; i < parameterTable.size(); ++i)
        p.values[i] = tree.getRawParameterValue (parameterTable[i].id);
    return p;
}

} // namespace vembrik
