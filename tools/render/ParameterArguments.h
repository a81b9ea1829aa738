#pragma once

#include "engine/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vembrik::render
{

// A parameter value from the command line, checked against the parameter
// table before anything is read or written.
struct ParameterSetting
{
    const ParameterDefinition* definition = nullptr;
    float plainValue = 0.0f;
};

// Reads "ID=VALUE": a number within the parameter's range, 0 or 1 (or "off",
// "on") for a switch, an index or a name for a choice. On failure `error`
// holds one line naming the parameter and what it takes.
std::optional<ParameterSetting> readParameterSetting (const juce::String& text, juce::String& error);

// What a parameter takes, as the errors and --help say it:
// "from 0 to 1", "from 8 to 250 ms", "0 or 1 (off or on)",
// "0 \"Cycle\", 1 \"Random\" or 2 \"Random No-Repeat\"".
juce::String describeAcceptedValues (const ParameterDefinition& definition);

// The unit of a number parameter's plain value, with a leading space: " ms", " dB", " Hz".
juce::String unitOf (ParameterTextForm form);

// Its default as --help shows it: "0.5", "1 \"Host Transport\"".
juce::String describeDefault (const ParameterDefinition& definition);

// A plain number in its shortest form: 0.5, 20000, -24.
juce::String plainNumber (double value);

// A finite decimal number and nothing else (surrounding spaces aside); no
// hexadecimal, no "inf" or "nan".
std::optional<double> readNumber (const juce::String& text);

} // namespace vembrik::render
