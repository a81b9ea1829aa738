#include "core/Parameters.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vembrik
{

float detailToThresholdDb (float detail) noexcept
{
    const auto v = juce::jlimit (0.0f, 1.0f, detail);

    for (size_t k = 0; k + 1 < detailThresholdMap.size(); ++k)
    {
        const auto& a = detailThresholdMap[k];
        const auto& b = detailThresholdMap[k + 1];

        if (v <= b.detail)
        {
            const auto f = (v - a.detail) / (b.detail - a.detail);
            return a.thresholdDb + f * (b.thresholdDb - a.thresholdDb);
        }
    }

    return detailThresholdMap.back().thresholdDb;
}

float thresholdDbToDetail (float thresholdDb) noexcept
{
    const auto db = juce::jlimit (detailThresholdMap.back().thresholdDb,
                                  detailThresholdMap.front().thresholdDb,
                                  thresholdDb);

    // The segment between breakpoints k and k+1 for the smallest k whose
    // breakpoint k+1 lies at or below the entered level.
    for (size_t k = 0; k + 1 < detailThresholdMap.size(); ++k)
    {
        const auto& a = detailThresholdMap[k];
        const auto& b = detailThresholdMap[k + 1];

        if (b.thresholdDb <= db)
        {
            const auto f = (a.thresholdDb - db) / (a.thresholdDb - b.thresholdDb);
            return a.detail + f * (b.detail - a.detail);
        }
    }

    return detailThresholdMap.back().detail;
}

double readLeadingNumber (const juce::String& text) noexcept
{
    const auto utf8 = text.toStdString();
    size_t i = 0;
    const auto n = utf8.size();

    while (i < n && (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\n' || utf8[i] == '\r'
                     || utf8[i] == '\f' || utf8[i] == '\v'))
        ++i;

    const auto start = i;
    auto isDigit = [&] (size_t p) { return p < n && utf8[p] >= '0' && utf8[p] <= '9'; };

    if (i < n && (utf8[i] == '+' || utf8[i] == '-'))
        ++i;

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

    const auto number = utf8.substr (start, i - start);
    return std::strtod (number.c_str(), nullptr);
}

namespace
{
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
        std::snprintf (text, sizeof (text), "%.1f", (double) v);
        return juce::String (text);
    }

    // Nearest integer, exact halves to the even neighbour.
    long long roundHalfEven (double v)
    {
        return (long long) std::nearbyint (v);
    }

    juce::String withoutTrailingPercent (const juce::String& text)
    {
        auto t = text.toLowerCase().trim();
        if (t.endsWithChar ('%'))
            t = t.dropLastCharacters (1).trim();
        return t;
    }

    float limited (double v, float lo, float hi)
    {
        // A NaN never reaches the parameter: it reads as the lower end.
        if (std::isnan (v))
            return lo;
        return (float) juce::jlimit ((double) lo, (double) hi, v);
    }
}

namespace ParameterText
{
    juce::String detailToText (float v)         { return generalForm (juce::jlimit (0.0f, 100.0f, v * 100.0f)); }

    float textToDetail (const juce::String& text)
    {
        auto t = withoutTrailingPercent (text);

        if (t.endsWith ("db"))
            return thresholdDbToDetail (limited (readLeadingNumber (t.dropLastCharacters (2).trim()), -46.0f, -8.5f));

        return limited (readLeadingNumber (t) * 0.01, 0.0f, 1.0f);
    }

    juce::String sensitivityToText (float v)    { return generalForm (juce::jlimit (0.0f, 100.0f, v / 0.8f * 100.0f)); }

    float textToSensitivity (const juce::String& text)
    {
        return limited (readLeadingNumber (withoutTrailingPercent (text)) * 0.01 * 0.8, 0.0f, 0.8f);
    }

    juce::String millisecondsToText (float v)   { return generalForm (v) + " ms"; }
    juce::String percentToText (float v)        { return generalForm (v * 100.0f) + " %"; }
    float textToPercent (const juce::String& text) { return limited (readLeadingNumber (text) * 0.01, 0.0f, 1.0f); }
    juce::String decibelsToText (float v)       { return oneDecimal (v) + " dB"; }
    juce::String curveToText (float v)          { return juce::String (roundHalfEven ((double) v * 100.0)); }
    float textToCurve (const juce::String& text)   { return limited (readLeadingNumber (text) * 0.01, -1.0f, 1.0f); }
    juce::String hertzToText (float v)          { return juce::String (roundHalfEven ((double) v)) + "Hz"; }
    float textToHighPassHz (const juce::String& text) { return limited (readLeadingNumber (text), 24.0f, 2000.0f); }
    juce::String kilohertzToText (float v)      { return oneDecimal (v / 1000.0f) + "kHz"; }

    float textToLowPassHz (const juce::String& text)
    {
        auto t = text.toLowerCase().trim();

        if (t.endsWith ("khz"))
            return limited (readLeadingNumber (t.dropLastCharacters (3).trim()) * 1000.0, 1000.0f, 20000.0f);

        return limited (readLeadingNumber (t), 1000.0f, 20000.0f);
    }

    juce::String linkWindowToText (float v)     { return oneDecimal (v) + " ms"; }
    float textToLinkWindow (const juce::String& text) { return limited (readLeadingNumber (text), 2.0f, 40.0f); }
}

namespace
{
    using Float = juce::AudioParameterFloat;
    using FloatAttributes = juce::AudioParameterFloatAttributes;
    using Range = juce::NormalisableRange<float>;

    std::unique_ptr<Float> makeFloat (const char* id, const char* name, Range range, float defaultValue,
                                      juce::String (*toText) (float), float (*fromText) (const juce::String&))
    {
        auto attributes = FloatAttributes()
                              .withStringFromValueFunction ([toText] (float v, int) { return toText (v); })
                              .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText (t); });
        return std::make_unique<Float> (juce::ParameterID { id, 0 }, name, range, defaultValue, attributes);
    }

    // "The number, unchanged": the framework limits it to the range afterwards.
    float textToPlainNumber (const juce::String& text)
    {
        const auto v = readLeadingNumber (text);
        return std::isnan (v) ? 0.0f : (float) v;
    }

    // The framework's own text forms, read with our number reader: the
    // framework's overflows its integers on a long run of digits or a huge
    // exponent (undefined behaviour), where ours saturates.
    std::unique_ptr<Float> makeFloatWithDefaultText (const char* id, const char* name, Range range, float defaultValue)
    {
        auto attributes = FloatAttributes().withValueFromStringFunction ([] (const juce::String& t) { return textToPlainNumber (t); });
        return std::make_unique<Float> (juce::ParameterID { id, 0 }, name, range, defaultValue, attributes);
    }

    std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name)
    {
        auto attributes = juce::AudioParameterBoolAttributes().withValueFromStringFunction ([] (const juce::String& text)
        {
            const auto lower = text.toLowerCase();
            for (auto* on : { "on", "yes", "true" })
                if (lower == juce::String (on))
                    return true;
            for (auto* off : { "off", "no", "false" })
                if (lower == juce::String (off))
                    return false;
            return std::trunc (readLeadingNumber (text)) != 0.0;   // the whole-number part, as the framework reads it
        });
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, false, attributes);
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                            const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, choices, defaultIndex);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace P = ParameterIds;
    namespace T = ParameterText;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat (P::detail, "Threshold", Range (0.0f, 1.0f, 0.001f, 1.0f), 0.5f, T::detailToText, T::textToDetail),
                makeFloat (P::sensitivity, "Sensitivity", Range (0.0f, 0.8f, 0.001f, 1.0f), 0.4f, T::sensitivityToText, T::textToSensitivity),
                makeFloat (P::retrigger, "ReTrigger", Range (8.0f, 250.0f, 1.0f, 1.0f), 15.0f, T::millisecondsToText, textToPlainNumber),
                makeFloat (P::leveling, "Leveling", Range (0.0f, 1.0f, 0.001f, 1.0f), 0.0f, T::percentToText, T::textToPercent),
                makeFloat (P::mix, "Mix", Range (0.0f, 1.0f, 0.001f, 1.0f), 1.0f, T::percentToText, T::textToPercent),
                makeFloat (P::output, "Output", Range (-24.0f, 12.0f, 0.1f, 1.0f), 0.0f, T::decibelsToText, textToPlainNumber),
                makeBool (P::phaseInvert, "Phase Invert"),
                makeBool (P::bypass, "Bypass"),
                makeFloat (P::velocityCurve, "Velocity Curve", Range (-1.0f, 1.0f, 0.001f, 1.0f), 0.0f, T::curveToText, T::textToCurve),
                makeFloatWithDefaultText (P::velocityRangeStart, "Velocity Range Start", Range (0.0f, 1.0f, 0.001f, 1.0f), 0.0f),
                makeFloatWithDefaultText (P::velocityRangeEnd, "Velocity Range End", Range (0.0f, 1.0f, 0.001f, 1.0f), 1.0f),
                makeChoice (P::rrMode, "RR Mode", { "Cycle", "Random", "Random No-Repeat" }, 0),
                makeChoice (P::rrReset, "RR Reset", { "Off", "Host Transport", "Threshold Timeout" }, 1),
                makeFloat (P::inputHPF, "Input HPF", Range (24.0f, 2000.0f, 0.0f, 0.35f), 58.0f, T::hertzToText, T::textToHighPassHz),
                makeFloat (P::inputLPF, "Input LPF", Range (1000.0f, 20000.0f, 0.0f, 0.35f), 20000.0f, T::kilohertzToText, T::textToLowPassHz),
                makeFloat (P::sidechainGate, "Sidechain Gate", Range (0.0f, 1.0f, 0.001f, 1.0f), 0.0f, T::percentToText, T::textToPercent),
                makeBool (P::instanceLinkEnable, "Instance Link Enable"),
                makeFloat (P::instanceLinkWindowMs, "Instance Link Window", Range (2.0f, 40.0f, 0.1f, 1.0f), 14.0f, T::linkWindowToText, T::textToLinkWindow),
                makeChoice (P::instanceLinkMode, "Instance Link Mode", { "Hard", "Off" }, 1));

    return layout;
}

} // namespace vembrik
