/*
 * Fills ProcessingTimeConstants for one sample rate. Level, key and band followers use fixed
 * durations, while the gate and score followers take theirs from the DetectorTuning. Each
 * coefficient is smoothingCoefficient of its time constant and each count is sampleCount of its
 * duration.
 */
#include "engine/TimeConstants.h"

#include <algorithm>

namespace vembrik
{

ProcessingTimeConstants ProcessingTimeConstants::compute (double rate, const DetectorTuning& t) noexcept
{
    constexpr double ms = 1.0e-3;
    ProcessingTimeConstants c;

    // Example at 48 kHz: 0.3 ms is 14.4 samples, giving rise = 1 − exp(−1/14.4) ≈ 0.067, and 3 ms
    // is 144 samples, giving fall ≈ 0.0069.
    c.balancedLevel = RiseFall::of (0.3 * ms, 3.0 * ms, rate);
    c.keyLevelFast = RiseFall::of (0.3 * ms, 3.0 * ms, rate);
    c.keyLevelSlow = RiseFall::of (20.0 * ms, 120.0 * ms, rate);
    c.keyReference = RiseFall::of (8.0 * ms, 220.0 * ms, rate);
    c.hitStrengthFall = smoothingCoefficient (3.0 * ms, rate);

    c.keyEnvelope = RiseFall::of (0.35 * ms, 35.0 * ms, rate);

    c.bandFast = RiseFall::of (0.45 * ms, 5.5 * ms, rate);
    c.bandSlow = RiseFall::of (16.0 * ms, 72.0 * ms, rate);
    c.bandPower = smoothingCoefficient (0.8 * ms, rate);
    c.bandPowerRiseFast = RiseFall::of (0.55 * ms, 7.0 * ms, rate);
    // This pair rises more slowly (12 ms) than it falls (7 ms), unlike the other followers.
    c.bandPowerRiseSlow = RiseFall::of (12.0 * ms, 7.0 * ms, rate);

    c.e1 = RiseFall::of (t.e1RiseSeconds, t.e1FallSeconds, rate);
    c.e2 = RiseFall::of (t.e2RiseSeconds, t.e2FallSeconds, rate);
    c.e3 = RiseFall::of (t.e3RiseSeconds, t.e3FallSeconds, rate);
    c.gatePeakDecay = smoothingCoefficient (1.25, rate);
    c.gateGain = RiseFall::of (0.2 * ms, 0.45 * ms, rate);
    c.gateLevel = RiseFall::of (t.gateLevelRiseSeconds, t.gateLevelFallSeconds, rate);
    c.gateOpenSamples = sampleCount (t.gateOpenSeconds, rate);
    c.gateHoldSamples = sampleCount (t.gateHoldSeconds, rate);

    c.scoreFast = RiseFall::of (t.scoreFastRiseSeconds, t.scoreFastFallSeconds, rate);
    c.scoreSlow = RiseFall::of (t.scoreSlowRiseSeconds, t.scoreSlowFallSeconds, rate);

    // Example at 44.1 kHz: 23.2 ms is 1023.12 samples, which rounds to 1023.
    c.velocityWindowSamples = sampleCount (23.2 * ms, rate);
    c.keyHoldSamples = sampleCount (12.0 * ms, rate);
    c.linkLimitSamples = sampleCount (3.5 * ms, rate);
    c.peakAfterOnsetSamples = sampleCount (8.0 * ms, rate);
    c.peakBeforeOnsetSamples = sampleCount (1.0 * ms, rate);
    c.linkHoldoffSamples = sampleCount (1.2 * ms, rate);
    c.refineRiseSamples = sampleCount (5.0 * ms, rate);
    c.refineWindowSamples = sampleCount (20.0 * ms, rate);
    // Example at 48 kHz: n(8 ms) = 384 and n(23.2 ms) = 1113.6, which rounds to 1114, so the limit
    // is 384.
    c.eventAgeLimitSamples = std::max (1, std::min (c.peakAfterOnsetSamples, c.velocityWindowSamples));
    // The duration here is given directly in seconds: 450 ms is 21600 samples at 48 kHz.
    c.roundRobinTimeoutSamples = sampleCount (0.45, rate);
    return c;
}

} // namespace vembrik
