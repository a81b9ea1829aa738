// The parameter tree hosts see and the engine's own reading of the values must
// tell the same story: same defaults, same limits.
#include "EngineHarness.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // The plain value the engine works with for a parameter, read back from
    // the block's values; nothing for the two the audio thread never reads.
    std::optional<float> engineValue (const BlockParameters& b, ParameterIndex index)
    {
        using P = ParameterIndex;
        switch (index)
        {
            case P::detail:               return b.detail;
            case P::sensitivity:          return b.sensitivity;
            case P::retrigger:            return b.retriggerMs;
            case P::leveling:             return b.leveling;
            case P::mix:                  return b.mix;
            case P::output:               return 20.0f * std::log10 (b.outputGain);
            case P::phaseInvert:          return b.phaseInvert ? 1.0f : 0.0f;
            case P::velocityCurve:        return b.velocityCurve;
            case P::velocityRangeStart:   return b.velocityRangeStart;
            case P::velocityRangeEnd:     return b.velocityRangeEnd;
            case P::rrMode:               return (float) b.rrMode;
            case P::rrReset:              return (float) b.rrReset;
            case P::inputHPF:             return b.inputHPF;
            case P::inputLPF:             return b.inputLPF;
            case P::sidechainGate:        return b.sidechainGate;
            case P::instanceLinkWindowMs: return b.instanceLinkWindowMs;
            case P::instanceLinkMode:     return (float) b.instanceLinkMode;
            case P::bypass:
            case P::instanceLinkEnable:   break;
        }
        return std::nullopt;
    }

    // Runs one block through an engine whose parameter holds `raw` (or its
    // default) and returns what the engine made of it.
    std::optional<float> engineReads (ParameterIndex index, std::optional<float> raw)
    {
        EngineHarness h (48000.0);
        if (raw)
            h.parameters[index] = *raw;
        h.run (juce::AudioBuffer<float> (1, 256));
        return engineValue (h.engine.block, index);
    }

    // Equal up to float rounding of the value's size (the tree's skewed
    // ranges convert through normalised values).
    void expectSame (float engine, float tree, const juce::String& what)
    {
        EXPECT_NEAR (engine, tree, 1.0e-5f * std::max (1.0f, std::abs (tree))) << what;
    }

    float treeReads (NewProjectAudioProcessor& p, const char* id, float plain)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        return p.parameters.getRawParameterValue (id)->load();
    }
}

TEST (ParameterTable, TreeAndEngineAgreeOnDefaultsAndLimits)
{
    NewProjectAudioProcessor p;
    ASSERT_EQ (p.getParameters().size(), parameterCount);

    // An engine without any parameter source falls back on the same defaults.
    InstanceLinkIdentity identity;
    EngineInbox inbox;
    TriggerEngine unsourced (EngineParameters {}, inbox, identity);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    unsourced.process (silence, {}, {});

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto index = (ParameterIndex) i;
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i]);
        ASSERT_NE (parameter, nullptr);
        const auto id = parameter->getParameterID();
        const auto& range = parameter->getNormalisableRange();
        const auto treeDefault = parameter->convertFrom0to1 (parameter->getDefaultValue());

        if (! engineReads (index, std::nullopt))
        {
            EXPECT_TRUE (id == "bypass" || id == "instanceLinkEnable") << id << " is not read by the engine";
            continue;
        }

        expectSame (*engineReads (index, std::nullopt), treeDefault, id + " default");
        expectSame (*engineValue (unsourced.block, index), treeDefault, id + " default without a source");

        const auto span = range.end - range.start;
        for (const auto beyond : { range.start - span - 1.0f, range.end + span + 1.0f })
            expectSame (*engineReads (index, beyond), treeReads (p, id.toRawUTF8(), beyond), id + " at " + juce::String (beyond));

        expectSame (*engineReads (index, std::numeric_limits<float>::quiet_NaN()), range.start,
                    id + ": a NaN reads as the lower end");
    }
}
