#include "engine/EngineParameters.h"

#include "core/Parameters.h"

namespace vembrik
{

EngineParameters EngineParameters::fromTree (juce::AudioProcessorValueTreeState& tree)
{
    namespace P = ParameterIds;
    auto raw = [&tree] (const char* id) { return tree.getRawParameterValue (id); };

    EngineParameters p;
    p.detail = raw (P::detail);
    p.sensitivity = raw (P::sensitivity);
    p.retrigger = raw (P::retrigger);
    p.leveling = raw (P::leveling);
    p.mix = raw (P::mix);
    p.output = raw (P::output);
    p.phaseInvert = raw (P::phaseInvert);
    p.velocityCurve = raw (P::velocityCurve);
    p.velocityRangeStart = raw (P::velocityRangeStart);
    p.velocityRangeEnd = raw (P::velocityRangeEnd);
    p.rrMode = raw (P::rrMode);
    p.rrReset = raw (P::rrReset);
    p.inputHPF = raw (P::inputHPF);
    p.inputLPF = raw (P::inputLPF);
    p.sidechainGate = raw (P::sidechainGate);
    p.instanceLinkWindowMs = raw (P::instanceLinkWindowMs);
    p.instanceLinkMode = raw (P::instanceLinkMode);
    return p;
}

} // namespace vembrik
