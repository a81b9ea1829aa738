/*
 * Resets the detector's gate, key, event and emission state, and turns per-sample features into
 * onset candidates. `updateOnsetEvent` opens an event on a starting sample and gathers the event's
 * peak strength, score, novelty rise and band flags. It then tests the event against the block's
 * threshold values. A confirmed onset outside the retrigger distance is refined from the history
 * rings into a time and a peak, and that candidate replaces whatever the ring held. Stale
 * candidates leave the ring oldest first, measured against the history's usable age.
 */
#include "engine/TransientDetector.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

namespace
{
    constexpr float tinyFloor = 1.0e-6f;
    // Counts only the low three bits, one per band flag; flags 6 (mid and high) give 2.
    int bitCount (unsigned v) noexcept   { return (int) ((v & 1u) + ((v >> 1) & 1u) + ((v >> 2) & 1u)); }
}

//==============================================================================
void TransientDetector::resetGate() noexcept
{
    absoluteFloorGain = dbToGain (tuning.floorAbsoluteDb);
    rangeGain = dbToGain (-tuning.gateRangeDb);   // 0.001 for the 60 dB range
    gate = {};
}

void TransientDetector::resetEvent() noexcept
{
    eventActive = false;
    eventStartTime = eventOnsetTime = eventPeakTime = -1;
    eventPeakStrength = eventPeakScore = eventMaxNoveltyRise = 0.0f;
    eventActiveCount = eventInactiveCount = 0;
    eventBandFlags = 0;
    eventStrongSeen = false;
}

void TransientDetector::resetBandsAndScores() noexcept
{
    bands = {};
    scores = {};
    transientScore = 0.0f;
}

void TransientDetector::reset (Reset kind) noexcept
{
    resetGate();
    key.keyEnvelope = 0.0f;
    key.keyHold = 0;
    // The next feature chunk then starts its followers at that chunk's own levels instead of
    // carrying old values.
    keySnap = true;

    // A jump back keeps the band and score followers; only preparation returns the key reference
    // to its starting value.
    if (kind != Reset::jumpBack)
        resetBandsAndScores();
    if (kind == Reset::preparation)
        key.keyReference = 0.001f;

    resetEvent();
    onsetMarker = -1;
    onsetCandidates.clear();
    transferRetryPending = false;
    transferRetryCountdown = 0;
    lastCandidateTime = lastPushedCandidateTime = previousOnsetTime = -1;
    quiet = true;
}

//==============================================================================
void TransientDetector::dropStaleCandidates (int64_t engineTime, const HistoryRings& history) noexcept
{
    // Each push is later than the last one pushed, so stopping at the first fresh candidate misses
    // none.
    while (! onsetCandidates.isEmpty() && isStale (onsetCandidates.oldest(), engineTime, history))
        onsetCandidates.dropOldest();
}

//==============================================================================
bool TransientDetector::updateOnsetEvent (int64_t engineTime, int64_t lastFiredOnsetTime, const SampleFeatures& features,
                                          const HistoryRings& history, OnsetCandidate& emitted) noexcept
{
    const auto S = features.score;
    const auto rise = std::max (features.noveltyRise, 0.0f);
    const bool start = startsEvent (features);
    // A sample too weak to start an event still keeps one going when its score reaches 0.02475 and
    // it is strong or its novelty rises by the minimum.
    const bool continuing = S >= 0.02475f && (features.strong || rise >= minimumNoveltyRise);

    // Without an event, the marker expires once it is older than the velocity window or the
    // features turn quiet, so a later start does not inherit an old onset time.
    if (! eventActive && onsetMarker >= 0)
        if (engineTime - onsetMarker > tc.velocityWindowSamples || features.quiet)
            onsetMarker = -1;

    if (start && onsetMarker < 0)
        onsetMarker = engineTime;

    if (! eventActive)
    {
        // An event opens only on a starting sample; its onset time is the marker, which an earlier
        // start may have set before this sample.
        if (! start)
            return false;

        resetEvent();
        eventActive = true;
        eventStartTime = engineTime;
        eventOnsetTime = onsetMarker;
        eventPeakTime = engineTime;
        eventPeakStrength = features.hitStrength;
    }

    eventPeakStrength = std::max (eventPeakStrength, features.hitStrength);
    if (start || continuing)
    {
        ++eventActiveCount;
        eventInactiveCount = 0;
    }
    else
    {
        ++eventInactiveCount;
    }
    // The comparison is strict, so among equal peak scores the earliest sample keeps the peak
    // time.
    if (S > eventPeakScore)
    {
        eventPeakScore = S;
        eventPeakTime = engineTime;
    }
    eventMaxNoveltyRise = std::max (eventMaxNoveltyRise, rise);
    eventBandFlags |= features.flags;
    // Two bands flagged at different samples of the event count as strong, even when no single
    // sample was.
    if (features.strong || bitCount (eventBandFlags) >= 2)
        eventStrongSeen = true;

    const auto T = block.thresholdLevel;
    // Every test must hold, among them two active samples, so an event never confirms on the
    // sample that starts it.
    const bool confirmed = T <= eventPeakStrength
                           && eventPeakStrength >= block.effectiveThreshold
                           && eventPeakStrength / std::max (T, tinyFloor) >= block.strengthFactor
                           && eventPeakScore >= 0.13f
                           && eventMaxNoveltyRise >= minimumNoveltyRise
                           && eventStrongSeen
                           && eventActiveCount >= 2;

    if (! confirmed)
    {
        // An unconfirmed event ends after two inactive samples in a row or past the age limit;
        // otherwise the marker is held at the event's onset.
        if (eventInactiveCount >= 2 || engineTime - eventStartTime > tc.eventAgeLimitSamples)
            resetEvent();
        else
            onsetMarker = eventOnsetTime;
        return false;
    }

    const auto onset = eventOnsetTime >= 0 ? eventOnsetTime : eventPeakTime;
    const auto confirmedPeakTime = eventPeakTime;
    onsetMarker = onset;
    resetEvent();

    // Emission
    if ((lastCandidateTime >= 0 && onset - lastCandidateTime < block.retriggerSamples)
        || (lastFiredOnsetTime >= 0 && lastFiredOnsetTime >= engineTime))
    {
        // Within the retrigger distance of the last candidate, or when a hit has already fired at
        // or after this sample, the confirmed event gives no candidate.
        onsetMarker = -1;
        return false;
    }

    // After this, the ring holds only the newest candidate.
    while (! onsetCandidates.isEmpty())
        onsetCandidates.dropOldest();

    const auto candidate = refine (engineTime, onset, confirmedPeakTime, history);
    previousOnsetTime = lastCandidateTime = candidate.time;

    // A candidate not later than the last one pushed is still returned as emitted, but is not
    // queued again.
    if (candidate.time > lastPushedCandidateTime)
    {
        onsetCandidates.push (candidate);
        lastPushedCandidateTime = candidate.time;
    }
    onsetMarker = -1;
    emitted = candidate;
    return true;
}

//==============================================================================
OnsetCandidate TransientDetector::simpleMeasurement (int64_t engineTime, int64_t base, const HistoryRings& history) const noexcept
{
    const auto usable = (int64_t) history.usableAge();
    // A base 10 samples back gives time engineTime − 10; a base in the future clamps to age 0,
    // time engineTime.
    const auto age = std::clamp<int64_t> (engineTime - base, 0, usable);
    return { engineTime - age, history.peakAroundAge (age, tc.peakAfterOnsetSamples, tc.peakBeforeOnsetSamples) };
}

OnsetCandidate TransientDetector::refine (int64_t engineTime, int64_t onset, int64_t confirmedPeakTime,
                                          const HistoryRings& history) const noexcept
{
    const auto length = history.historyLength;
    // Until the history has filled, the confirmed peak time is measured directly; a full history
    // shorter than three measures the onset.
    if (history.historyFill < length || length < 3)
        return simpleMeasurement (engineTime, history.historyFill < length ? confirmedPeakTime : onset, history);

    const auto fallback = [&] { return simpleMeasurement (engineTime, onset, history); };
    const int maxAge = length - 1;
    const int riseSamples = tc.refineRiseSamples;

    int onsetAge = -1;
    // onsetAge stays −1 unless the onset lies 1 to maxAge samples back.
    if (onset <= engineTime && engineTime - onset >= 1 && engineTime - onset <= maxAge)
        onsetAge = (int) (engineTime - onset);

    const bool followsPrevious = previousOnsetTime >= 0 && previousOnsetTime < engineTime
                                 && engineTime - previousOnsetTime >= 2;
    int W;
    if (followsPrevious)
    {
        // The window stops one sample short of the previous onset: engineTime 1000 and previous
        // onset 950, with larger window and maxAge, give W = 49.
        W = (int) std::min<int64_t> ({ engineTime - previousOnsetTime - 1, (int64_t) maxAge, (int64_t) tc.refineWindowSamples });
        if (onsetAge >= 0)
            W = std::min (W, onsetAge + riseSamples);
    }
    else
    {
        W = std::min (tc.refineWindowSamples, maxAge);
        if (onsetAge >= 0)
            W = std::min (W, onsetAge);
    }
    if (W < 1)
        return fallback();

    // Ages count back from the current sample; negative scores read as zero.
    auto s = [&] (int age) { return std::max (history.scoreHistory[(size_t) history.slotAt (age)], 0.0f); };
    auto N = [&] (int age) { return history.noveltyHistory[(size_t) history.slotAt (age)]; };
    auto dN = [&] (int age) { return history.noveltyRiseHistory[(size_t) history.slotAt (age)]; };

    float pk = 0.0f;
    int peakAge = 1;
    // Only a strictly larger score moves the peak, so ties keep the youngest age.
    for (int a = 1; a <= W; ++a)
        if (s (a) > pk)
        {
            pk = s (a);
            peakAge = a;
        }
    if (pk <= tinyFloor)
        return fallback();

    // Start of the rise: walk back over at most two dips in a row.
    const auto dipLevel = std::max (0.08f * pk, tinyFloor);
    int riseStart = peakAge;
    // riseStart ends at the oldest age at or above 8% of the peak before a third consecutive dip.
    for (int a = peakAge + 1, dips = 0; a <= W; ++a)
    {
        if (s (a) < dipLevel)
        {
            if (++dips == 3)
                break;
        }
        else
        {
            dips = 0;
            riseStart = a;
        }
    }

    int halfAge = peakAge;
    // halfAge is the oldest age between peak and rise start still at 55% of the peak or more.
    for (int a = peakAge; a <= riseStart; ++a)
        if (s (a) >= 0.55f * pk)
            halfAge = a;

    float total = 0.0f;
    for (int a = halfAge; a <= riseStart; ++a)
        total += std::max (s (a) - tinyFloor, 0.0f);

    int fortyAge = halfAge;
    if (total > tinyFloor)
    {
        float sum = 0.0f;
        // Walking from the oldest age: scores 0.1, 0.2, 0.3 at ages 5, 4, 3 total about 0.6, and
        // the sum first reaches 0.24 at age 4.
        for (int a = riseStart; a >= halfAge; --a)
        {
            sum += std::max (s (a) - tinyFloor, 0.0f);
            if (sum >= 0.4f * total)
            {
                fortyAge = a;
                break;
            }
        }
    }

    int noveltyAge = halfAge;
    float bestNovelty = -1.0f, maxN = 0.0f, maxRise = 0.0f;
    for (int a = halfAge; a <= riseStart; ++a)
    {
        // A positive novelty rise weighs sixteen times the novelty itself, so the steepest rising
        // age usually wins.
        const auto value = N (a) + 16.0f * std::max (dN (a), 0.0f);
        if (value > bestNovelty)
        {
            bestNovelty = value;
            noveltyAge = a;
        }
        maxN = std::max (maxN, N (a));
        maxRise = std::max (maxRise, std::max (dN (a), 0.0f));
    }

    bool valid = false;
    // The region counts only if some age carries enough score and novelty, and its novelty is
    // either rising or near its maximum.
    for (int a = halfAge; a <= riseStart && ! valid; ++a)
        valid = s (a) >= std::max (0.14f * pk, 0.01225f)
                && N (a) >= std::max (0.24f * maxN, 0.035f)
                && (dN (a) >= 0.06f * maxRise || N (a) >= 0.64f * maxN);
    if (! valid)
        return fallback();

    int chosen = fortyAge;
    // The detected onset competes only when it lies within reach of the novelty peak and inside
    // the window.
    if (onsetAge >= 0 && onsetAge <= std::min (std::max (noveltyAge + riseSamples, riseStart), W))
    {
        bool reachable = noveltyAge >= onsetAge;
        if (! reachable)
        {
            int quietRun = 0;
            reachable = true;
            for (int a = noveltyAge + 1; a <= onsetAge; ++a)
            {
                // Three quiet samples in a row between the novelty peak and the onset mean they
                // belong to separate sounds.
                const bool isQuiet = s (a) < 0.01225f && N (a) < 0.035f && dN (a) <= 0.0f;
                quietRun = isQuiet ? quietRun + 1 : 0;
                if (quietRun >= 3)
                {
                    reachable = false;
                    break;
                }
            }
        }
        if (reachable && ! followsPrevious)
            chosen = std::min (chosen, onsetAge);
    }

    // The peak is searched from peakAfterOnset ages younger to peakBeforeOnset ages older than the
    // chosen age, kept inside 1 to W.
    chosen = std::clamp (chosen, 1, W);
    const auto young = std::max (chosen - tc.peakAfterOnsetSamples, 1);
    const auto old = std::min (chosen + tc.peakBeforeOnsetSamples, W);
    return { engineTime - chosen, history.largestGatedPeak (young, old) };
}

} // namespace vembrik
