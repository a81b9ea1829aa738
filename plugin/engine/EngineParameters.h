#pragma once

#include <atomic>

namespace juce { class AudioProcessorValueTreeState; }

namespace vembrik
{

// The raw parameter values the audio thread reads once per block. The
// processor points them at its parameter tree; tests can own the values.
struct EngineParameters
{
    const std::atomic<float>* detail = nullptr;
    const std::atomic<float>* sensitivity = nullptr;
    const std::atomic<float>* retrigger = nullptr;
    const std::atomic<float>* leveling = nullptr;
    const std::atomic<float>* mix = nullptr;
    const std::atomic<float>* output = nullptr;
    const std::atomic<float>* phaseInvert = nullptr;
    const std::atomic<float>* velocityCurve = nullptr;
    const std::atomic<float>* velocityRangeStart = nullptr;
    const std::atomic<float>* velocityRangeEnd = nullptr;
    const std::atomic<float>* rrMode = nullptr;
    const std::atomic<float>* rrReset = nullptr;
    const std::atomic<float>* inputHPF = nullptr;
    const std::atomic<float>* inputLPF = nullptr;
    const std::atomic<float>* sidechainGate = nullptr;
    const std::atomic<float>* instanceLinkWindowMs = nullptr;
    const std::atomic<float>* instanceLinkMode = nullptr;

    static EngineParameters fromTree (juce::AudioProcessorValueTreeState& tree);
};

// Parameter values owned outside a parameter tree, at their defaults.
struct OwnedEngineParameters
{
    std::atomic<float> detail { 0.5f }, sensitivity { 0.4f }, retrigger { 15.0f }, leveling { 0.0f },
                       mix { 1.0f }, output { 0.0f }, phaseInvert { 0.0f }, velocityCurve { 0.0f },
                       velocityRangeStart { 0.0f }, velocityRangeEnd { 1.0f }, rrMode { 0.0f }, rrReset { 1.0f },
                       inputHPF { 58.0f }, inputLPF { 20000.0f }, sidechainGate { 0.0f },
                       instanceLinkWindowMs { 14.0f }, instanceLinkMode { 1.0f };

    EngineParameters pointers() const noexcept
    {
        return { &detail, &sensitivity, &retrigger, &leveling, &mix, &output, &phaseInvert, &velocityCurve,
                 &velocityRangeStart, &velocityRangeEnd, &rrMode, &rrReset, &inputHPF, &inputLPF, &sidechainGate,
                 &instanceLinkWindowMs, &instanceLinkMode };
    }
};

} // namespace vembrik
