/*
 * Checks the parameter table hosts see: the order, IDs, names, default texts and ranges of the
 * nineteen parameters, and the conversion between plain values and display text in both
 * directions. The helpers look a parameter up by ID and convert through its normalisable range, so
 * every case is written in plain units rather than 0..1 values. A separate test checks the
 * detail-to-dB breakpoint map in both directions, and the last test feeds stored fuzzer inputs to
 * every parameter's text parser.
 */
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Throws rather than returning null, so a mistyped ID ends the test as a failure that names
    // the ID instead of dereferencing a null pointer.
    juce::RangedAudioParameter& param (NewProjectAudioProcessor& p, const char* id)
    {
        auto* parameter = p.parameters.getParameter (id);
        if (parameter == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *parameter;
    }

    // Maps the plain value to 0..1 through the parameter's own range first, because getText takes
    // a normalised value; the range's interval snapping and skew therefore apply before
    // formatting.
    juce::String textOf (NewProjectAudioProcessor& p, const char* id, float plain)
    {
        auto& parameter = param (p, id);
        return parameter.getText (parameter.convertTo0to1 (plain), 0);
    }

    // The inverse path: text is parsed to a normalised value, then mapped back to plain units. A
    // clamped entry therefore shows up as the range end, e.g. "300" for retrigger reads as 250.
    float valueOf (NewProjectAudioProcessor& p, const char* id, const char* text)
    {
        auto& parameter = param (p, id);
        return parameter.convertFrom0to1 (parameter.getValueForText (text));
    }
}

TEST (Parameters, NineteenInHostOrderWithNamesAndDefaults)
{
    struct Expected { const char* id; const char* name; const char* defaultText; };
    // Rows are in host index order and the loop compares by position, so inserting or moving a
    // parameter shifts every later row and must be mirrored here.
    const Expected expected[] = {
        { "detail", "Threshold", "50" },
        { "sensitivity", "Sensitivity", "50" },
        { "retrigger", "ReTrigger", "15 ms" },
        { "leveling", "Leveling", "0 %" },
        { "mix", "Mix", "100 %" },
        { "output", "Output", "0.0 dB" },
        { "phaseInvert", "Phase Invert", "Off" },
        { "bypass", "Bypass", "Off" },
        { "velocityCurve", "Velocity Curve", "0" },
        { "velocityRangeStart", "Velocity Range Start", "0.000" },
        { "velocityRangeEnd", "Velocity Range End", "1.000" },
        { "rrMode", "RR Mode", "Cycle" },
        { "rrReset", "RR Reset", "Host Transport" },
        { "inputHPF", "Input HPF", "58Hz" },
        { "inputLPF", "Input LPF", "20.0kHz" },
        { "sidechainGate", "Sidechain Gate", "0 %" },
        { "instanceLinkEnable", "Instance Link Enable", "Off" },
        { "instanceLinkWindowMs", "Instance Link Window", "14.0 ms" },
        { "instanceLinkMode", "Instance Link Mode", "Off" },
    };

    NewProjectAudioProcessor p;
    const auto& all = p.getParameters();
    // Asserting the count first keeps the loop's expected[i] from reading past the table.
    ASSERT_EQ (all.size(), 19);

    for (int i = 0; i < 19; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected[i].id) << "index " << i;
        EXPECT_EQ (ranged->getName (100), expected[i].name) << expected[i].id;
        // Checks each default through its display text, which also pins the formatting: units such
        // as " ms" and "Hz", and the number of decimals.
        EXPECT_EQ (ranged->getText (ranged->getDefaultValue(), 0), expected[i].defaultText) << expected[i].id;
        // Units live in the value text itself, so every label must stay empty.
        EXPECT_EQ (ranged->getLabel(), juce::String()) << expected[i].id;
        EXPECT_EQ (ranged->getVersionHint(), 0) << expected[i].id;
    }

    // Hosts that list by index see bypass eighth (counting from one) and the link mode last.
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (all[7])->getParameterID(), "bypass");
    // Index 18 is the last of the nineteen.
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (all[18])->getParameterID(), "instanceLinkMode");
}

TEST (Parameters, RangesAndChoices)
{
    NewProjectAudioProcessor p;

    // An interval of 0 means continuous values. A skew below 1, used only for the two filter
    // frequencies, gives the low end of each range more of the normalised travel.
    struct Range { const char* id; float start, end, interval, skew; };
    const Range ranges[] = {
        { "detail", 0, 1, 0.001f, 1 }, { "sensitivity", 0, 0.8f, 0.001f, 1 },
        { "retrigger", 8, 250, 1, 1 }, { "output", -24, 12, 0.1f, 1 },
        { "velocityCurve", -1, 1, 0.001f, 1 }, { "inputHPF", 24, 2000, 0, 0.35f },
        { "inputLPF", 1000, 20000, 0, 0.35f }, { "instanceLinkWindowMs", 2, 40, 0.1f, 1 },
    };

    for (const auto& r : ranges)
    {
        const auto& range = param (p, r.id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, r.start) << r.id;
        EXPECT_FLOAT_EQ (range.end, r.end) << r.id;
        EXPECT_FLOAT_EQ (range.interval, r.interval) << r.id;
        EXPECT_FLOAT_EQ (range.skew, r.skew) << r.id;
    }

    // dynamic_cast yields null for any parameter that is not a choice; the ASSERT_TRUE stops the
    // test before any of the three is dereferenced.
    auto* rrMode = dynamic_cast<juce::AudioParameterChoice*> (&param (p, "rrMode"));
    auto* rrReset = dynamic_cast<juce::AudioParameterChoice*> (&param (p, "rrReset"));
    auto* linkMode = dynamic_cast<juce::AudioParameterChoice*> (&param (p, "instanceLinkMode"));
    ASSERT_TRUE (rrMode && rrReset && linkMode);
    EXPECT_EQ (rrMode->choices, juce::StringArray ({ "Cycle", "Random", "Random No-Repeat" }));
    EXPECT_EQ (rrReset->choices, juce::StringArray ({ "Off", "Host Transport", "Threshold Timeout" }));
    EXPECT_EQ (linkMode->choices, juce::StringArray ({ "Hard", "Off" }));
    // The default indices must agree with the default texts in the first test: index 1 is "Host
    // Transport" for rrReset and "Off" for the link mode.
    EXPECT_EQ (rrReset->getIndex(), 1);
    EXPECT_EQ (linkMode->getIndex(), 1);
}

TEST (Parameters, ValueToText)
{
    struct Case { const char* id; float value; const char* text; };
    // Sensitivity shows 50 at 0.4 because its range ends at 0.8. The ties 12.5 and 37.5 (shown as
    // 12 and 38) and 58.5 and 59.5 Hz (shown as 58 and 60) pin how halves round, and -0.001 must
    // show "0" with no minus sign.
    const Case cases[] = {
        { "detail", 0.5f, "50" }, { "detail", 0.375f, "37.5" }, { "detail", 0.025f, "2.5" },
        { "sensitivity", 0.4f, "50" }, { "sensitivity", 0.8f, "100" }, { "sensitivity", 0.0f, "0" },
        { "retrigger", 15.0f, "15 ms" }, { "retrigger", 250.0f, "250 ms" },
        { "leveling", 1.0f, "100 %" }, { "mix", 0.25f, "25 %" }, { "sidechainGate", 0.5f, "50 %" },
        { "output", 0.0f, "0.0 dB" }, { "output", -6.5f, "-6.5 dB" }, { "output", 12.0f, "12.0 dB" },
        { "velocityCurve", -0.35f, "-35" }, { "velocityCurve", 0.125f, "12" }, { "velocityCurve", 0.375f, "38" },
        { "velocityCurve", -0.001f, "0" },
        { "inputHPF", 57.6f, "58Hz" }, { "inputHPF", 58.5f, "58Hz" }, { "inputHPF", 59.5f, "60Hz" },
        { "inputLPF", 20000.0f, "20.0kHz" }, { "inputLPF", 12340.0f, "12.3kHz" }, { "inputLPF", 1000.0f, "1.0kHz" },
        { "instanceLinkWindowMs", 14.0f, "14.0 ms" }, { "instanceLinkWindowMs", 2.5f, "2.5 ms" },
        { "velocityRangeStart", 0.25f, "0.250" }, { "velocityRangeEnd", 1.0f, "1.000" },
        { "rrMode", 2.0f, "Random No-Repeat" }, { "rrReset", 2.0f, "Threshold Timeout" },
        { "instanceLinkMode", 0.0f, "Hard" },
    };

    NewProjectAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (textOf (p, c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST (Parameters, TextToValue)
{
    struct Case { const char* id; const char* text; float value; };
    // Out-of-range entries clamp to the range ends: "150" for detail gives 1.0 and "3" for
    // retrigger gives 8. Text with no number, such as "loud", reads as the lower end, and "5e"
    // keeps its leading 5.
    const Case cases[] = {
        // dB entry for the threshold goes through the breakpoint table
        { "detail", "-19 dB", 0.5f }, { "detail", "-19dB", 0.5f }, { "detail", "-19 DB", 0.5f },
        { "detail", "-9.25 dB", 0.05f }, { "detail", "-60 dB", 1.0f }, { "detail", "-3 dB", 0.0f },
        { "detail", "-42 db", 0.95f },
        { "detail", "50 %", 0.5f }, { "detail", "50%", 0.5f }, { "detail", "150", 1.0f }, { "detail", "  37.5", 0.375f },
        { "detail", "loud", 0.0f },
        { "sensitivity", "100", 0.8f }, { "sensitivity", "50%", 0.4f }, { "sensitivity", "250", 0.8f },
        { "retrigger", "20 ms", 20.0f }, { "retrigger", "300", 250.0f }, { "retrigger", "3", 8.0f },
        { "output", "-6 dB", -6.0f }, { "output", "1e1", 10.0f }, { "output", "5e", 5.0f },
        { "leveling", "50 %", 0.5f }, { "mix", "120", 1.0f }, { "sidechainGate", "-5", 0.0f },
        { "velocityCurve", "-35", -0.35f }, { "velocityCurve", "500", 1.0f },
        { "inputHPF", "57.6", 57.6f }, { "inputHPF", "10 Hz", 24.0f }, { "inputHPF", "9000", 2000.0f },
        // kHz only when the text ends in it; "12k" is a number of Hz
        { "inputLPF", "12k", 1000.0f }, { "inputLPF", "12 kHz", 12000.0f }, { "inputLPF", "12KHZ", 12000.0f },
        { "inputLPF", "12000", 12000.0f }, { "inputLPF", "30 kHz", 20000.0f },
        { "instanceLinkWindowMs", "50", 40.0f }, { "instanceLinkWindowMs", "7.5 ms", 7.5f },
        // the framework's forms, without its integer overflow on absurd entries
        { "velocityRangeStart", "0.25", 0.25f }, { "velocityRangeEnd", "1e99999999999", 1.0f },
        { "velocityRangeStart", "-123456789012345678901234567890", 0.0f },
        { "phaseInvert", "Yes", 1.0f }, { "phaseInvert", "off", 0.0f }, { "phaseInvert", "0.5", 0.0f },
        { "bypass", "99999999999999999999", 1.0f }, { "bypass", "2", 1.0f },
        { "rrMode", "Random", 1.0f }, { "instanceLinkMode", "Hard", 0.0f },
    };

    NewProjectAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_NEAR (valueOf (p, c.id, c.text), c.value, 1.0e-4f) << c.id << " \"" << c.text << "\"";
}

TEST (Parameters, ThresholdTableBothWays)
{
    // Every breakpoint must map exactly in both directions, so editing the table cannot break one
    // direction unnoticed.
    for (const auto& point : vembrik::detailThresholdMap)
    {
        EXPECT_NEAR (vembrik::detailToThresholdDb (point.detail), point.thresholdDb, 1.0e-4f);
        EXPECT_NEAR (vembrik::thresholdDbToDetail (point.thresholdDb), point.detail, 1.0e-5f);
    }

    // An off-table detail of 0.45 gives -17.75 dB. Details of -1 and 2 fix the values reported
    // beyond 0..1 at -8.5 and -46 dB.
    EXPECT_NEAR (vembrik::detailToThresholdDb (0.45f), -17.75f, 1.0e-4f);
    EXPECT_FLOAT_EQ (vembrik::detailToThresholdDb (-1.0f), -8.5f);
    EXPECT_FLOAT_EQ (vembrik::detailToThresholdDb (2.0f), -46.0f);
}

// Texts the fuzzer found; each once drove the framework's number reading into
// undefined behaviour.
TEST (Parameters, FuzzerFindingsReadAsValuesInRange)
{
    // VEMBRIK_SOURCE_DIR is a build-time path, so the test reads the regression files from the
    // source tree rather than the working directory.
    const auto findings = juce::File (VEMBRIK_SOURCE_DIR).getChildFile ("tests/fuzz/regressions")
                              .findChildFiles (juce::File::findFiles, false, "parameter-*");
    // An empty list would let the loop pass without checking anything, for example after the
    // folder is moved.
    ASSERT_FALSE (findings.isEmpty());

    NewProjectAudioProcessor p;
    for (const auto& file : findings)
        for (auto* parameter : p.getParameters())
        {
            // getValueForText returns a normalised value. Trying each finding on every parameter
            // exposes it to each kind of parser: float, choice and bool.
            const auto v = parameter->getValueForText (file.loadFileAsString());
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << file.getFileName() << " " << parameter->getName (50);
        }
}
