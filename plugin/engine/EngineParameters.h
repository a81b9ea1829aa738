#pragma once

#include "engine/ParameterTable.h"

#include <array>
#include <atomic>

namespace vembrik
{

// The raw parameter values the audio thread reads once per block, one per
// parameter in host order. The processor points them at its parameter tree;
// tests can own the values.
struct EngineParameters
{
    std::array<const std::atomic<float>*, (size_t) parameterCount> values {};

    // The value the engine works with: the parameter's default when it has no
    // source, limited to its range, a choice rounded to its index.
    float read (ParameterIndex index) const noexcept;
};

// Parameter values owned outside a parameter tree, at their defaults.
class OwnedEngineParameters
{
public:
    OwnedEngineParameters() noexcept;

    std::atomic<float>& operator[] (ParameterIndex index) noexcept    { return values[(size_t) index]; }

    EngineParameters pointers() const noexcept;

private:
    std::array<std::atomic<float>, (size_t) parameterCount> values;
};

// The block's parameter values, read once at the start of the block.
struct BlockParameters
{
    float detail = defaultValueOf (ParameterIndex::detail);
    float sensitivity = defaultValueOf (ParameterIndex::sensitivity);
    float retriggerMs = defaultValueOf (ParameterIndex::retrigger);
    float leveling = defaultValueOf (ParameterIndex::leveling);
    float velocityCurve = defaultValueOf (ParameterIndex::velocityCurve);
    float velocityRangeStart = defaultValueOf (ParameterIndex::velocityRangeStart);
    float velocityRangeEnd = defaultValueOf (ParameterIndex::velocityRangeEnd);
    int rrMode = (int) defaultValueOf (ParameterIndex::rrMode);
    int rrReset = (int) defaultValueOf (ParameterIndex::rrReset);
    float inputHPF = defaultValueOf (ParameterIndex::inputHPF);
    float inputLPF = defaultValueOf (ParameterIndex::inputLPF);
    float sidechainGate = defaultValueOf (ParameterIndex::sidechainGate);
    int instanceLinkMode = (int) defaultValueOf (ParameterIndex::instanceLinkMode);
    float instanceLinkWindowMs = defaultValueOf (ParameterIndex::instanceLinkWindowMs);
    float mix = defaultValueOf (ParameterIndex::mix);
    float outputGain = decibelsToGain (defaultValueOf (ParameterIndex::output));
    bool phaseInvert = defaultValueOf (ParameterIndex::phaseInvert) > 0.5f;

    static BlockParameters read (const EngineParameters& source) noexcept;

    // 10^(dB / 20).
    static float decibelsToGain (float decibels) noexcept;
};

} // namespace vembrik
