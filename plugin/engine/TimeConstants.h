#pragma once

#include "engine/PlainNumbers.h"

#include <cmath>
#include <cstdint>

namespace vembrik
{

// Smoothing coefficient of a one-pole follower with time constant τ:
// c(τ) = 1 − exp(−1 / (τ · rate)), in single precision from the double product.
inline float smoothingCoefficient (double seconds, double rate) noexcept
{
    const auto product = seconds * rate;
    if (! (product > 0.0))
        return 1.0f;
    return 1.0f - std::exp (-1.0f / (float) product);
}

// Sample count of a duration: n(t) = max(1, round(t · rate)).
inline int sampleCount (double seconds, double rate) noexcept
{
    const auto n = roundHalfEven (seconds * rate);
    return n < 1 ? 1 : (n > (1 << 30) ? (1 << 30) : (int) n);
}

// A follower's pair of coefficients: rise when the target is above the value.
struct RiseFall
{
    float rise = 1.0f;
    float fall = 1.0f;

    float follow (float value, float target) const noexcept
    {
        return value + (target > value ? rise : fall) * (target - value);
    }

    static RiseFall of (double riseSeconds, double fallSeconds, double rate) noexcept
    {
        return { smoothingCoefficient (riseSeconds, rate), smoothingCoefficient (fallSeconds, rate) };
    }
};

// The gate's and the score followers' constants, fixed at construction.
struct DetectorTuning
{
    double e1RiseSeconds = 0.05e-3, e1FallSeconds = 2.0e-3;
    double e2RiseSeconds = 0.35e-3, e2FallSeconds = 12.0e-3;
    double e3RiseSeconds = 6.0e-3, e3FallSeconds = 85.0e-3;
    double gateLevelRiseSeconds = 0.8e-3, gateLevelFallSeconds = 36.0e-3;
    double gateOpenSeconds = 13.5e-3;
    double gateHoldSeconds = 10.0e-3;
    float closingDbPerMs = 8.0f;
    float depthSlope = 2.0f, depthOffsetDb = 0.5f;
    float closingDbPerMsBelowFloor = 12.0f;
    float gateRangeDb = 60.0f;
    float reopenMinAttenuationDb = 18.0f;
    float reopenLogRatio = 0.02f, reopenLogRatioRise = 0.001f;
    float reopenOnBody = 1.045f, reopenOnPeak = 0.004f, reopenOnGateLevel = 1.082f, reopenOnFloor = 1.2f;
    float floorAbsoluteDb = -86.0f, floorOnPeak = 0.001f;
    double scoreFastRiseSeconds = 0.12e-3, scoreFastFallSeconds = 1.8e-3;
    double scoreSlowRiseSeconds = 2.0e-3, scoreSlowFallSeconds = 10.0e-3;
};

// Everything the audio thread derives from the sample rate, computed once per rate.
struct ProcessingTimeConstants
{
    // level envelopes
    RiseFall balancedLevel, keyLevelFast, keyLevelSlow, keyReference;
    float hitStrengthFall = 1.0f;               // c(3 ms)
    // sidechain key
    RiseFall keyEnvelope;
    // bands
    RiseFall bandFast, bandSlow;
    float bandPower = 1.0f;                     // c(0.8 ms)
    RiseFall bandPowerRiseFast, bandPowerRiseSlow;
    // gate
    RiseFall e1, e2, e3;
    float gatePeakDecay = 1.0f;                 // c(1.25 s)
    RiseFall gateGain, gateLevel;
    int gateOpenSamples = 1, gateHoldSamples = 1;
    // scores
    RiseFall scoreFast, scoreSlow;
    // counts
    int velocityWindowSamples = 1;              // n(23.2 ms), also the retry window
    int keyHoldSamples = 1;                     // n(12 ms)
    int linkLimitSamples = 1;                   // n(3.5 ms)
    int peakAfterOnsetSamples = 1;              // n(8 ms)
    int peakBeforeOnsetSamples = 1;             // n(1 ms)
    int linkHoldoffSamples = 1;                 // n(1.2 ms)
    int refineRiseSamples = 1;                  // n(5 ms)
    int refineWindowSamples = 1;                // n(20 ms)
    int eventAgeLimitSamples = 1;               // max(1, min(n(8 ms), n(23.2 ms)))
    int roundRobinTimeoutSamples = 1;           // max(1, round(rate × 0.45)): 450 ms without a voice start

    static ProcessingTimeConstants compute (double rate, const DetectorTuning& tuning) noexcept;
};

} // namespace vembrik
