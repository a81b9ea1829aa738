#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace vembrik
{

// Parameter identifiers in host order. Hosts and saved projects address
// parameters by these strings and by their index: never reorder or rename.
namespace ParameterIds
{
    inline constexpr const char* detail               = "detail";
    inline constexpr const char* sensitivity          = "sensitivity";
    inline constexpr const char* retrigger            = "retrigger";
    inline constexpr const char* leveling             = "leveling";
    inline constexpr const char* mix                  = "mix";
    inline constexpr const char* output               = "output";
    inline constexpr const char* phaseInvert          = "phaseInvert";
    inline constexpr const char* bypass               = "bypass";
    inline constexpr const char* velocityCurve        = "velocityCurve";
    inline constexpr const char* velocityRangeStart   = "velocityRangeStart";
    inline constexpr const char* velocityRangeEnd     = "velocityRangeEnd";
    inline constexpr const char* rrMode               = "rrMode";
    inline constexpr const char* rrReset              = "rrReset";
    inline constexpr const char* inputHPF             = "inputHPF";
    inline constexpr const char* inputLPF             = "inputLPF";
    inline constexpr const char* sidechainGate        = "sidechainGate";
    inline constexpr const char* instanceLinkEnable   = "instanceLinkEnable";
    inline constexpr const char* instanceLinkWindowMs = "instanceLinkWindowMs";
    inline constexpr const char* instanceLinkMode     = "instanceLinkMode";

    inline constexpr std::array<const char*, 19> hostOrder {
        detail, sensitivity, retrigger, leveling, mix, output, phaseInvert, bypass,
        velocityCurve, velocityRangeStart, velocityRangeEnd, rrMode, rrReset,
        inputHPF, inputLPF, sidechainGate, instanceLinkEnable, instanceLinkWindowMs,
        instanceLinkMode
    };
}

// One breakpoint of the detection threshold table: a `detail` value and its
// threshold in dB.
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

// The decimal number at the start of the text after leading white space;
// reading stops at the first character that cannot continue it, 0 without one.
double readLeadingNumber (const juce::String& text) noexcept;

// Text forms of the float parameters that carry their own (plain values).
namespace ParameterText
{
    juce::String detailToText (float v);
    float textToDetail (const juce::String& text);
    juce::String sensitivityToText (float v);
    float textToSensitivity (const juce::String& text);
    juce::String millisecondsToText (float v);          // retrigger: general form + " ms"
    juce::String percentToText (float v);               // leveling, mix, sidechainGate
    float textToPercent (const juce::String& text);
    juce::String decibelsToText (float v);              // output: one decimal + " dB"
    juce::String curveToText (float v);
    float textToCurve (const juce::String& text);
    juce::String hertzToText (float v);                 // inputHPF
    float textToHighPassHz (const juce::String& text);
    juce::String kilohertzToText (float v);             // inputLPF
    float textToLowPassHz (const juce::String& text);
    juce::String linkWindowToText (float v);
    float textToLinkWindow (const juce::String& text);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace vembrik
