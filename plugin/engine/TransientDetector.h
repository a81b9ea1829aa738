#pragma once

#include "engine/FilterBank.h"
#include "engine/FloatLanes.h"
#include "engine/HistoryRings.h"
#include "engine/TimeConstants.h"

#include <array>
#include <cstdint>

namespace vembrik
{

// A point in `engineTime` at which a hit began, with its peak level.
struct OnsetCandidate
{
    int64_t time = -1;
    float peak = 0.0f;
};

// 128 candidates; writing into a full ring drops the oldest.
class CandidateRing
{
public:
    static constexpr int size = 128;

    bool isEmpty() const noexcept                  { return candidateReadIndex == candidateWriteIndex; }
    const OnsetCandidate& oldest() const noexcept  { return records[(size_t) candidateReadIndex]; }
    void dropOldest() noexcept                     { candidateReadIndex = next (candidateReadIndex); }
    void clear() noexcept                          { candidateReadIndex = candidateWriteIndex = 0; records.fill ({}); }

    void push (OnsetCandidate c) noexcept
    {
        if (next (candidateWriteIndex) == candidateReadIndex)
            dropOldest();
        records[(size_t) candidateWriteIndex] = c;
        candidateWriteIndex = next (candidateWriteIndex);
    }

    // Walk support for the transfer into the waiting hits.
    int readIndex() const noexcept                 { return candidateReadIndex; }
    int writeIndex() const noexcept                { return candidateWriteIndex; }
    const OnsetCandidate& at (int index) const noexcept { return records[(size_t) index]; }
    void consumeThrough (int index) noexcept       { candidateReadIndex = next (index); }
    static int next (int index) noexcept           { return (index + 1) % size; }

private:
    std::array<OnsetCandidate, size> records {};
    int candidateReadIndex = 0, candidateWriteIndex = 0;
};

// The detector's per-block values that follow the parameters.
struct DetectorBlockValues
{
    float thresholdLevel = 0.1f;        // T = 10^(dB/20) from `detail`
    float strengthFactor = 1.0f;        // q = 1 + 0.85 (1 − s)²
    float effectiveThreshold = 0.1f;    // T₂ = min(T · q, 1)
    bool keyActive = false;
    float keyEngagedFactor = 1.0f;      // 1 − `sidechainGate`
    int retriggerSamples = 1;
};

// The per-sample maxima over the main channels that the detector receives.
struct DetectionInput
{
    float gatedPeak = 0.0f;     // |g · x|
    float detection = 0.0f;     // |c|
    float keyed = 0.0f;         // |k · c|
    float low = 0.0f, mid = 0.0f, high = 0.0f;
};

class TransientDetector
{
public:
    enum class GateState { idle, open, closing };
    enum class Reset { preparation, transportStart, jumpBack };

    // The low, mid and high band in lanes 0, 1 and 2 (lane 3 idles at 0).
    struct Bands
    {
        FloatLanes bandFast {}, bandSlow {}, bandRise {}, bandPower {};
        FloatLanes bandPowerRiseFast {}, bandPowerRiseSlow {}, bandRatio {};
        FloatLanes score {};    // S_b of the current sample
    };
    static constexpr int low = 0, mid = 1, high = 2;

    TransientDetector (const ProcessingTimeConstants& constants, const DetectorTuning& detectorTuning)
        : tc (constants), tuning (detectorTuning) {}

    void reset (Reset kind) noexcept;
    void prepareBlock (const DetectorBlockValues& values, double sampleRate) noexcept { block = values; rate = sampleRate; }
    const DetectorBlockValues& blockValues() const noexcept { return block; }

    void pruneCandidates (int64_t engineTime, const HistoryRings& history) noexcept;
    float gateSample (float inputPeak) noexcept;
    float keySample (const float* const* keyChannelData, int keyChannels, int sampleIndex, FilterBank& filters) noexcept;
    void featureSample (const DetectionInput& input, float keyFactor, HistoryRings& history) noexcept;

    // The onset event and the emission for the current sample. Returns true
    // when a candidate was emitted (written into `emitted`); the caller then
    // publishes it on the link bus and hands it to the waiting hits.
    bool onsetEventSample (int64_t engineTime, int64_t lastFiredOnsetTime, const HistoryRings& history,
                           OnsetCandidate& emitted) noexcept;

    CandidateRing onsetCandidates;
    bool transferRetryPending = false;
    int transferRetryCountdown = 0;

    // Gate
    float gateEnvelopeFast = 0, gateEnvelopeAttack = 0, gateEnvelopeBody = 0, gatePeakHold = 0, gateLevel = 0;
    float gateLogRatio = 0, gateAttenuationDb = 0, gateGain = 1;
    GateState gateState = GateState::idle;
    int gateOpenCount = 0, gateCloseCount = 0, gateHold = 0;

    // Sidechain key
    float keyEnvelope = 0, keyReference = 0.001f;
    int keyHold = 0;
    bool keySnap = true;

    // Bands and scores
    Bands bands;
    float scoreFast = 0, scoreSlow = 0, novelty = 0, noveltyRise = 0, hitStrength = 0, transientScore = 0;
    float balancedLevelEnvelope = 0, keyLevelFast = 0, keyLevelSlow = 0;
    bool quiet = true;

    // Onset event
    bool eventActive = false;
    int64_t eventStartTime = -1, eventOnsetTime = -1, eventPeakTime = -1;
    float eventPeakStrength = 0, eventPeakScore = 0, eventMaxNoveltyRise = 0;
    int eventActiveCount = 0, eventInactiveCount = 0;
    unsigned eventBandFlags = 0;
    bool eventStrongSeen = false;
    int64_t onsetMarker = -1;

    // Emission
    int64_t lastCandidateTime = -1, lastPushedCandidateTime = -1, previousOnsetTime = -1;

private:
    void resetGate() noexcept;
    void resetEvent() noexcept;
    void resetBandsAndScores() noexcept;
    OnsetCandidate refine (int64_t engineTime, int64_t onset, int64_t confirmedPeakTime, const HistoryRings& history) const noexcept;
    OnsetCandidate simpleMeasurement (int64_t engineTime, int64_t base, const HistoryRings& history) const noexcept;

    const ProcessingTimeConstants& tc;
    const DetectorTuning& tuning;
    DetectorBlockValues block;
    double rate = 44100.0;
    unsigned currentFlags = 0;
    float absoluteFloorGain = 0.0f, rangeGain = 0.001f;
    float targetGainAttenuationDb = 0.0f, targetGain = 1.0f;
    bool currentStrong = false;
};

} // namespace vembrik
