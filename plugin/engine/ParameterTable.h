#pragma once

// The one definition of every parameter: identifier, name, range, default and
// text form. The processor's parameter tree, the engine's defaults and
// limits, and the window all read it; it needs nothing of the framework.

#include <array>
#include <cstddef>

namespace vembrik
{

// Host order. Hosts and saved projects address parameters by identifier and
// by index: never reorder or rename.
enum class ParameterIndex : int
{
    detail, sensitivity, retrigger, leveling, mix, output, phaseInvert, bypass,
    velocityCurve, velocityRangeStart, velocityRangeEnd, rrMode, rrReset,
    inputHPF, inputLPF, sidechainGate, instanceLinkEnable, instanceLinkWindowMs,
    instanceLinkMode
};

inline constexpr int parameterCount = 19;

enum class ParameterKind { number, toggle, choice };

// The pair of text functions the parameter tree gives a number parameter;
// `framework` keeps the framework's own form (three decimals from the step).
enum class ParameterTextForm
{
    framework, detail, sensitivity, milliseconds, percent, decibels, curve,
    hertz, kilohertz, linkWindow
};

struct ParameterDefinition
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start, end;           // plain range: a choice spans 0…count − 1, a toggle 0…1
    float step, skew;           // of the framework's normalisable range; step 0 is continuous
    float defaultValue;         // plain: a choice's index, 0 or 1 for a toggle
    ParameterTextForm text;
    std::array<const char*, 3> choices;     // a choice's names in stored order
    int choiceCount;
};

namespace ParameterDefinitions
{
    constexpr ParameterDefinition number (const char* id, const char* name, float start, float end,
                                          float step, float skew, float defaultValue, ParameterTextForm text)
    {
        return { id, name, ParameterKind::number, start, end, step, skew, defaultValue, text, {}, 0 };
    }

    constexpr ParameterDefinition toggle (const char* id, const char* name)
    {
        return { id, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, ParameterTextForm::framework, {}, 0 };
    }

    template <size_t count>
    constexpr ParameterDefinition choice (const char* id, const char* name, const char* const (&names)[count], int defaultIndex)
    {
        static_assert (count >= 2 && count <= 3, "the table holds two or three choices");
        ParameterDefinition d { id, name, ParameterKind::choice, 0.0f, (float) (count - 1), 1.0f, 1.0f,
                                (float) defaultIndex, ParameterTextForm::framework, {}, (int) count };
        for (size_t i = 0; i < count; ++i)
            d.choices[i] = names[i];
        return d;
    }

    using T = ParameterTextForm;
    inline constexpr const char* roundRobinModes[] { "Cycle", "Random", "Random No-Repeat" };
    inline constexpr const char* roundRobinResets[] { "Off", "Host Transport", "Threshold Timeout" };
    inline constexpr const char* linkModes[] { "Hard", "Off" };   // "Off" second: the default is index 1

    inline constexpr std::array<ParameterDefinition, parameterCount> table {
        number ("detail", "Threshold", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, T::detail),
        number ("sensitivity", "Sensitivity", 0.0f, 0.8f, 0.001f, 1.0f, 0.4f, T::sensitivity),
        number ("retrigger", "ReTrigger", 8.0f, 250.0f, 1.0f, 1.0f, 15.0f, T::milliseconds),
        number ("leveling", "Leveling", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, T::percent),
        number ("mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, T::percent),
        number ("output", "Output", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, T::decibels),
        toggle ("phaseInvert", "Phase Invert"),
        toggle ("bypass", "Bypass"),
        number ("velocityCurve", "Velocity Curve", -1.0f, 1.0f, 0.001f, 1.0f, 0.0f, T::curve),
        number ("velocityRangeStart", "Velocity Range Start", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, T::framework),
        number ("velocityRangeEnd", "Velocity Range End", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, T::framework),
        choice ("rrMode", "RR Mode", roundRobinModes, 0),
        choice ("rrReset", "RR Reset", roundRobinResets, 1),
        number ("inputHPF", "Input HPF", 24.0f, 2000.0f, 0.0f, 0.35f, 58.0f, T::hertz),
        number ("inputLPF", "Input LPF", 1000.0f, 20000.0f, 0.0f, 0.35f, 20000.0f, T::kilohertz),
        number ("sidechainGate", "Sidechain Gate", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, T::percent),
        toggle ("instanceLinkEnable", "Instance Link Enable"),
        number ("instanceLinkWindowMs", "Instance Link Window", 2.0f, 40.0f, 0.1f, 1.0f, 14.0f, T::linkWindow),
        choice ("instanceLinkMode", "Instance Link Mode", linkModes, 1)
    };
}

inline constexpr const auto& parameterTable = ParameterDefinitions::table;

constexpr const ParameterDefinition& definitionOf (ParameterIndex index) noexcept
{
    return parameterTable[(size_t) index];
}

constexpr float defaultValueOf (ParameterIndex index) noexcept
{
    return definitionOf (index).defaultValue;
}

// The definition with this identifier; nullptr for an unknown one.
constexpr const ParameterDefinition* findParameter (const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;

    for (const auto& d : parameterTable)
    {
        size_t i = 0;
        while (d.id[i] != '\0' && d.id[i] == id[i])
            ++i;
        if (d.id[i] == id[i])
            return &d;
    }
    return nullptr;
}

// A parameter's default plain value; 0 for an unknown identifier.
constexpr float parameterDefault (const char* id) noexcept
{
    const auto* d = findParameter (id);
    return d != nullptr ? d->defaultValue : 0.0f;
}

// A raw value as the engine takes it: limited to the range (a NaN reads as the
// lower end), a choice rounded to its index, a toggle to 0 or 1.
float limitToParameter (const ParameterDefinition& definition, float value) noexcept;

// The identifiers, spelled once in the table above.
namespace ParameterIds
{
    inline constexpr const char* detail               = definitionOf (ParameterIndex::detail).id;
    inline constexpr const char* sensitivity          = definitionOf (ParameterIndex::sensitivity).id;
    inline constexpr const char* retrigger            = definitionOf (ParameterIndex::retrigger).id;
    inline constexpr const char* leveling             = definitionOf (ParameterIndex::leveling).id;
    inline constexpr const char* mix                  = definitionOf (ParameterIndex::mix).id;
    inline constexpr const char* output               = definitionOf (ParameterIndex::output).id;
    inline constexpr const char* phaseInvert          = definitionOf (ParameterIndex::phaseInvert).id;
    inline constexpr const char* bypass               = definitionOf (ParameterIndex::bypass).id;
    inline constexpr const char* velocityCurve        = definitionOf (ParameterIndex::velocityCurve).id;
    inline constexpr const char* velocityRangeStart   = definitionOf (ParameterIndex::velocityRangeStart).id;
    inline constexpr const char* velocityRangeEnd     = definitionOf (ParameterIndex::velocityRangeEnd).id;
    inline constexpr const char* rrMode               = definitionOf (ParameterIndex::rrMode).id;
    inline constexpr const char* rrReset              = definitionOf (ParameterIndex::rrReset).id;
    inline constexpr const char* inputHPF             = definitionOf (ParameterIndex::inputHPF).id;
    inline constexpr const char* inputLPF             = definitionOf (ParameterIndex::inputLPF).id;
    inline constexpr const char* sidechainGate        = definitionOf (ParameterIndex::sidechainGate).id;
    inline constexpr const char* instanceLinkEnable   = definitionOf (ParameterIndex::instanceLinkEnable).id;
    inline constexpr const char* instanceLinkWindowMs = definitionOf (ParameterIndex::instanceLinkWindowMs).id;
    inline constexpr const char* instanceLinkMode     = definitionOf (ParameterIndex::instanceLinkMode).id;
}

//==============================================================================
// The detection threshold: `detail` values and their thresholds in dB, shared
// by the detector and the `detail` text form.
struct DetailThresholdPoint
{
    float detail;
    float thresholdDb;
};

inline constexpr std::array<DetailThresholdPoint, 11> detailThresholdMap { {
    { 0.0f,  -8.5f }, { 0.1f, -10.0f }, { 0.2f, -12.0f }, { 0.3f, -14.0f },
    { 0.4f, -16.5f }, { 0.5f, -19.0f }, { 0.6f, -22.5f }, { 0.7f, -26.5f },
    { 0.8f, -31.5f }, { 0.9f, -38.0f }, { 1.0f, -46.0f }
} };

// `detail` (limited to 0…1) to its threshold in dB, interpolating linearly
// between neighbouring breakpoints.
float detailToThresholdDb (float detail) noexcept;

// A threshold in dB (limited to -46…-8.5) back to a `detail` value.
float thresholdDbToDetail (float thresholdDb) noexcept;

} // namespace vembrik
