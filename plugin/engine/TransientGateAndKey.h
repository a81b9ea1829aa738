#pragma once

// The gate's and the key's steps of one sample, inline so that the chunk
// stages of the front of the road (TriggerEngineFront.cpp) take them in, on
// both instruction paths. Included by TransientDetector.h.

#include <algorithm>
#include <cmath>

namespace vembrik
{

forcedinline float TransientDetector::gateSample (Gate& g, float p) const noexcept
{
    const auto& t = tuning;

    bool holdActive = false;
    if (g.gateHold >= 1)
    {
        --g.gateHold;
        holdActive = g.gateHold != 0;
    }

    auto& e1 = g.gateEnvelopeFast;
    auto& e2 = g.gateEnvelopeAttack;
    auto& e3 = g.gateEnvelopeBody;
    auto& e4 = g.gatePeakHold;
    const auto previousBody = e3;
    const auto previousLevel = g.gateLevel;

    e1 = std::max (tc.e1.follow (e1, p), 0.0f);
    e2 = std::max (tc.e2.follow (e2, e1), 0.0f);
    e3 = std::max (tc.e3.follow (e3, e1), 0.0f);
    e4 += tc.gatePeakDecay * (0.0f - e4);
    if (e2 > e4)
        e4 = e2;

    // Both differences are limited below by 0, and the logarithm is monotonic:
    // a difference is computed only when its argument lies above the body's.
    // The decay depth only steers a closing gate that has not closed fully,
    // so it is computed only there (most samples of a hit's tail skip it).
    const auto body = std::max (e3, logFloor), attack = std::max (e2, logFloor), peak = std::max ({ e3, e4, logFloor });
    float logBody = 0.0f;
    bool logBodyKnown = false;
    auto logOfBody = [&]
    {
        if (! logBodyKnown)
            logBody = std::log (body);
        logBodyKnown = true;
        return logBody;
    };
    const auto lr = attack > body ? std::max (std::log (attack) - logOfBody(), 0.0f) : 0.0f;
    const auto dlr = lr - g.gateLogRatio;
    g.gateLogRatio = lr;
    auto decayDepth = [&] { return peak > body ? std::max ((std::log (peak) - logOfBody()) * dbPerNeper, 0.0f) : 0.0f; };

    const auto floorLevel = std::max (absoluteFloorGain, t.floorOnPeak * e4);
    const bool belowFloor = std::max (e1, e2) < floorLevel;

    const bool reopen = g.gateState == GateState::closing
                        && ! holdActive
                        && ! belowFloor
                        && g.gateAttenuationDb >= t.reopenMinAttenuationDb
                        && e3 - previousBody > logFloor
                        && lr >= t.reopenLogRatio
                        && dlr >= t.reopenLogRatioRise
                        && e2 >= t.reopenOnBody * e3
                        && e1 >= std::max ({ t.reopenOnBody * e3, t.reopenOnPeak * e4,
                                             t.reopenOnGateLevel * previousLevel, t.reopenOnFloor * floorLevel });


    if (reopen)
    {
        g.gateState = GateState::open;
        g.gateOpenCount = g.gateCloseCount = 0;
        g.gateAttenuationDb = 0.0f;
        g.gateGain = 1.0f;
        g.gateHold = tc.gateHoldSamples;
    }
    else if (g.gateState == GateState::open)
    {
        ++g.gateOpenCount;
        g.gateCloseCount = 0;
        g.gateAttenuationDb = 0.0f;
        if (g.gateOpenCount >= tc.gateOpenSamples)
            g.gateState = GateState::closing;
    }
    else if (g.gateState == GateState::closing)
    {
        ++g.gateCloseCount;
        const auto closingMs = (float) g.gateCloseCount * msPerSample;
        // Once the time alone asks for the full range the depth cannot change the target.
        const auto timeTarget = t.closingDbPerMs * closingMs;
        float depth = -1.0f;
        if (! belowFloor && ! (timeTarget >= t.gateRangeDb))
            depth = decayDepth();
        const auto target = belowFloor || timeTarget >= t.gateRangeDb
                                ? t.gateRangeDb
                                : std::clamp (std::max (timeTarget, t.depthSlope * std::max (depth - t.depthOffsetDb, 0.0f)),
                                              0.0f, t.gateRangeDb);
        if (target > g.gateAttenuationDb)
        {
            if (depth < 0.0f)
                depth = decayDepth();
            // A deep decay closes up to 2 dB/ms faster, reached at 18 dB of depth.
            auto speed = t.closingDbPerMs + 2.0f * std::min (depth / 18.0f, 1.0f)
                         + closingMs / (closingMs + 180.0f);
            if (belowFloor)
                speed = std::max (speed, t.closingDbPerMsBelowFloor);
            g.gateAttenuationDb = std::clamp (g.gateAttenuationDb + std::min (target - g.gateAttenuationDb, speed * msPerSample),
                                            0.0f, t.gateRangeDb);
        }

        if (belowFloor && g.gateAttenuationDb >= t.gateRangeDb - 0.01f)
        {
            g.gateAttenuationDb = t.gateRangeDb;
            g.gateOpenCount = g.gateCloseCount = 0;
            g.gateHold = 0;
        }
    }
    else if (belowFloor)
    {
        g.gateOpenCount = g.gateCloseCount = 0;
        g.gateAttenuationDb = 0.0f;
    }
    else
    {
        g.gateState = GateState::open;
        g.gateOpenCount = g.gateCloseCount = 0;
        g.gateAttenuationDb = 0.0f;
        g.gateHold = tc.gateHoldSamples;
    }

    // The target gain changes only while the gate moves; most samples reuse it.
    if (g.gateAttenuationDb != g.targetGainAttenuationDb)
    {
        g.targetGainAttenuationDb = g.gateAttenuationDb;
        g.targetGain = dbToGain (-g.gateAttenuationDb);
    }
    g.gateGain = std::clamp (tc.gateGain.follow (g.gateGain, g.targetGain), rangeGain, 1.0f);
    g.gateLevel = std::max (tc.gateLevel.follow (g.gateLevel, e1), 0.0f);
    return g.gateGain;
}

forcedinline float TransientDetector::keySample (Key& state, const float* const* keyChannelData, int keyChannels, int n, bool snap,
                                                 FilterBank& filters) const noexcept
{
    if (! keyListens (keyChannels))
    {
        state.keyEnvelope = 0.0f;
        state.keyHold = 0;
        return 1.0f;
    }

    float sum = 0.0f;
    for (int j = 0; j < keyChannels; ++j)
    {
        const auto filterChannel = std::min (j, 1);
        sum += filters.keyLowPass.process (filterChannel, filters.keyHighPass.process (filterChannel, keyChannelData[j][n]));
    }
    const auto level = std::abs (sum) / (float) keyChannels;

    if (snap)
        state.keyEnvelope = level;
    state.keyEnvelope = tc.keyEnvelope.follow (state.keyEnvelope, level);

    constexpr float keyAbsoluteThreshold = 0.00716593f;   // about −42.9 dB
    if (state.keyEnvelope >= std::max (0.06f * state.keyReference, keyAbsoluteThreshold))
    {
        state.keyHold = tc.keyHoldSamples;
        return block.keyEngagedFactor;
    }
    if (state.keyHold >= 1)
    {
        --state.keyHold;
        return state.keyHold != 0 ? block.keyEngagedFactor : 1.0f;
    }
    return 1.0f;
}

forcedinline float TransientDetector::keyWeightedSample (Key& state, float k, float keyed, bool snap) const noexcept
{
    const auto keyWeighted = k * std::clamp (2.0f * keyed, 0.0f, 4.0f);
    if (snap)
        state.keyReference = std::max (keyWeighted, keyReferenceFloor);
    state.keyReference = followKeyReference (state.keyReference, keyWeighted);
    return keyWeighted;
}

// k = 1: k · |c| is |c| and 1 · clamp(…) the clamp, bit for bit.
forcedinline void TransientDetector::idleKeyChunk (DetectionChunk& d, int length, bool snap) noexcept
{
    key.keyEnvelope = 0.0f;
    key.keyHold = 0;
    for (int s = 0; s < length; ++s)
    {
        const auto i = (size_t) s;
        d.keyFactor[i] = 1.0f;
        d.keyed[i] = d.detection[i];
        d.keyWeighted[i] = std::clamp (2.0f * d.detection[i], 0.0f, 4.0f);
    }
    if (snap)
        key.keyReference = std::max (d.keyWeighted[0], keyReferenceFloor);
    d.keyReferenceInFeatures = true;
}

} // namespace vembrik
