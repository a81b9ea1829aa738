/*
 * Reads the engine's parameters once per block. EngineParameters resolves each value from an
 * atomic pointer or from the default, and OwnedEngineParameters supplies such atomics outside a
 * parameter tree. BlockParameters::read copies every value the block uses into plain fields.
 */
#include "engine/EngineParameters.h"

#include <cmath>

namespace vembrik
{

float EngineParameters::read (ParameterIndex index) const noexcept
{
    const auto& definition = definitionOf (index);
    const auto* source = values[(size_t) index];
    return limitToParameter (definition, source != nullptr ? source->load (std::memory_order_relaxed)
                                                           : definition.defaultValue);
}

OwnedEngineParameters::OwnedEngineParameters() noexcept
{
    // Fills index i from parameterTable[i], so the table's order must match the index order.
    for (size_t i = 0; i < values.size(); ++i)
        values[i].store (parameterTable[i].defaultValue);
}

EngineParameters OwnedEngineParameters::pointers() const noexcept
{
    EngineParameters p;
    // The pointers refer into this object, so the returned EngineParameters must not outlive it.
    for (size_t i = 0; i < values.size(); ++i)
        p.values[i] = &values[i];
    return p;
}

BlockParameters BlockParameters::read (const EngineParameters& source) noexcept
{
    using P = ParameterIndex;
    BlockParameters b;
    b.detail = source.read (P::detail);
    b.sensitivity = source.read (P::sensitivity);
    b.retriggerMs = source.read (P::retrigger);
    b.leveling = source.read (P::leveling);
    b.velocityCurve = source.read (P::velocityCurve);
    b.velocityRangeStart = source.read (P::velocityRangeStart);
    b.velocityRangeEnd = source.read (P::velocityRangeEnd);
    // Choice parameters become plain ints from this point on.
    b.rrMode = (int) source.read (P::rrMode);
    b.rrReset = (int) source.read (P::rrReset);
    b.inputHPF = source.read (P::inputHPF);
    b.inputLPF = source.read (P::inputLPF);
    b.sidechainGate = source.read (P::sidechainGate);
    b.instanceLinkMode = (int) source.read (P::instanceLinkMode);
    b.instanceLinkWindowMs = source.read (P::instanceLinkWindowMs);
    b.mix = source.read (P::mix);
    b.outputGain = decibelsToGain (source.read (P::output));
    // Any value above 0.5 turns phase inversion on.
    b.phaseInvert = source.read (P::phaseInvert) > 0.5f;
    return b;
}

float BlockParameters::decibelsToGain (float decibels) noexcept
{
    // -6 dB gives about 0.501, and 0 dB gives 1.
    return std::pow (10.0f, decibels / 20.0f);
}

} // namespace vembrik
