#pragma once

#include "engine/FilterBank.h"
#include "engine/FloatLanes.h"
#include "engine/HistoryRings.h"
#include "engine/TimeConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// The detector works a chunk of samples at a time, each stage over the whole
// chunk, so that the arithmetic that does not run across time vectorises.
constexpr int detectorChunkCapacity = 256;
using ChunkValues = std::array<float, detectorChunkCapacity>;

// Per sample of a chunk, the maxima over the main channels that the filters
// hand the detector, and the key's factor k.
struct DetectionChunk
{
    alignas (16) ChunkValues gatedPeak {};  // |g · x|
    alignas (16) ChunkValues detection {};  // |c|
    alignas (16) ChunkValues keyed {};      // |k · c|
    alignas (16) ChunkValues keyFactor {};  // k
    alignas (16) ChunkValues keyWeighted {};    // K
    alignas (16) std::array<ChunkValues, 3> band {};   // |low|, |mid|, |high|

    // An idle key leaves its reference to the features' loop, where its
    // follower runs beside the others instead of alone.
    bool keyReferenceInFeatures = false;
};

// Per sample of a chunk, what the features leave for the onset event and the
// analysis feed; the detector's members hold the chunk's last sample.
struct FeatureChunk
{
    alignas (16) ChunkValues score {};           // S
    alignas (16) ChunkValues novelty {}, noveltyRise {};
    alignas (16) ChunkValues hitStrength {}, balancedLevel {};
    // Per sample as the followers' loop leaves them: the score's fast and
    // slow followers and the key level's fast and slow ones, in lanes 0 to 3.
    std::array<FloatLanes, detectorChunkCapacity> scoreAndKeyLevels {};
    static constexpr int scoreFastLane = 0, scoreSlowLane = 1, keyLevelFastLane = 2, keyLevelSlowLane = 3;
    std::array<uint8_t, detectorChunkCapacity> quiet {}, flags {}, strong {};

    // Between the stages: the band followers' values, per sample as the
    // loop leaves them (the three bands in lanes), and the feed-forward
    // arithmetic's results, per band.
    std::array<FloatLanes, detectorChunkCapacity> bandFast {}, bandSlow {}, bandRise {}, powerRiseFast {}, powerRiseSlow {};
    alignas (16) std::array<ChunkValues, 3> bandRatio {}, bandScore {};
    alignas (16) ChunkValues level {}, balancedTarget {}, excitation {}, strength {};
};

// One sample's view of a feature chunk, as the onset event reads it.
struct SampleFeatures
{
    float score = 0.0f, noveltyRise = 0.0f, hitStrength = 0.0f;
    bool quiet = true, strong = false;
    unsigned flags = 0;

    static SampleFeatures at (const FeatureChunk& f, int s) noexcept
    {
        const auto i = (size_t) s;
        return { f.score[i], f.noveltyRise[i], f.hitStrength[i], f.quiet[i] != 0, f.strong[i] != 0, f.flags[i] };
    }
};

// The followers of the score, the strength and the levels. A chunk's loop
// works on a copy, which stays in registers from one sample to the next.
struct ScoreFollowers
{
    float scoreFast = 0, scoreSlow = 0, novelty = 0, noveltyRise = 0, hitStrength = 0;
    float balancedLevelEnvelope = 0, keyLevelFast = 0, keyLevelSlow = 0;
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

    // The gate's envelopes and state. A chunk's loop works on a copy, which
    // stays in registers from one sample to the next.
    struct Gate
    {
        float gateEnvelopeFast = 0, gateEnvelopeAttack = 0, gateEnvelopeBody = 0, gatePeakHold = 0, gateLevel = 0;
        float gateLogRatio = 0, gateAttenuationDb = 0, gateGain = 1;
        GateState gateState = GateState::idle;
        int gateOpenCount = 0, gateCloseCount = 0, gateHold = 0;
        float targetGainAttenuationDb = 0.0f, targetGain = 1.0f;   // the gain of the attenuation last asked for
    };

    // The sidechain key's envelope, the reference it compares with and its
    // hold; a chunk's loop works on a copy, like the gate's.
    struct Key
    {
        float keyEnvelope = 0, keyReference = 0.001f;
        int keyHold = 0;
    };

    TransientDetector (const ProcessingTimeConstants& constants, const DetectorTuning& detectorTuning)
        : tc (constants), tuning (detectorTuning) {}

    void reset (Reset kind) noexcept;
    void prepareBlock (const DetectorBlockValues& values, double sampleRate) noexcept
    {
        block = values;
        msPerSample = 1000.0f / (float) std::max (sampleRate, 1.0);
    }
    const DetectorBlockValues& blockValues() const noexcept { return block; }

    // Drops the candidates too old to be refined; the oldest goes first, and
    // on most samples it is still fresh.
    void pruneCandidates (int64_t engineTime, const HistoryRings& history) noexcept
    {
        if (! onsetCandidates.isEmpty() && isStale (onsetCandidates.oldest(), engineTime, history))
            dropStaleCandidates (engineTime, history);
    }
    float gateSample (Gate& state, float inputPeak) const noexcept;
    float gateSample (float inputPeak) noexcept     { return gateSample (gate, inputPeak); }
    // `snap`: the first sample after a reset, when the envelope starts at the level.
    float keySample (Key& state, const float* const* keyChannelData, int keyChannels, int sampleIndex, bool snap,
                     FilterBank& filters) const noexcept;
    // The key-weighted level K = k · clamp(2 · |k · c|, 0, 4) of a sample; the
    // key reference that `keySample` compares with follows it.
    float keyWeightedSample (Key& state, float keyFactor, float keyed, bool snap) const noexcept;
    // An idle key (k = 1 for every sample) over a chunk: K = clamp(2 · |c|, 0,
    // 4); the reference snaps here, and follows K in `featureChunk`.
    void idleKeyChunk (DetectionChunk& chunk, int length, bool snap) noexcept;
    bool keyListens (int keyChannels) const noexcept        { return block.keyActive && keyChannels >= 1; }
    float followKeyReference (float reference, float keyWeighted) const noexcept
    {
        return std::max (tc.keyReference.follow (reference, keyWeighted), keyReferenceFloor);
    }

    // The features of a chunk of `length` samples, stage by stage: the band
    // followers, the bands' scores, the strength, the score followers. The
    // key's values of the chunk are in `input` already.
    void featureChunk (const DetectionChunk& input, int length, FeatureChunk& features) noexcept;

    // The onset event and the emission for the current sample. Returns true
    // when a candidate was emitted (written into `emitted`); the caller then
    // publishes it on the link bus and hands it to the waiting hits.
    bool onsetEventSample (int64_t engineTime, int64_t lastFiredOnsetTime, const FeatureChunk& chunkFeatures, int s,
                           const HistoryRings& history, OnsetCandidate& emitted) noexcept
    {
        // Most samples have no event, no marker and no start: nothing changes.
        const auto i = (size_t) s;
        if (! eventActive && onsetMarker < 0 && ! startsEvent (chunkFeatures.noveltyRise[i], chunkFeatures.score[i], chunkFeatures.strong[i] != 0))
            return false;
        return updateOnsetEvent (engineTime, lastFiredOnsetTime, SampleFeatures::at (chunkFeatures, s), history, emitted);
    }

    static constexpr float minimumNoveltyRise = 0.0025f;
    static bool startsEvent (float noveltyRise, float score, bool strong) noexcept
    {
        return std::max (noveltyRise, 0.0f) >= minimumNoveltyRise && score >= 0.055f && strong;
    }
    static bool startsEvent (const SampleFeatures& f) noexcept     { return startsEvent (f.noveltyRise, f.score, f.strong); }

    // The AVX2 build of the feature stages, and with it the eight-lane
    // exponential where the processor has FMA too; set by the engine at
    // preparation.
    bool wideInstructions = false, wideExponential = false;

    CandidateRing onsetCandidates;
    bool transferRetryPending = false;
    int transferRetryCountdown = 0;

    // Gate
    Gate gate;

    // Sidechain key
    Key key;
    bool keySnap = true;

    // Bands and scores
    Bands bands;
    ScoreFollowers scores;
    float transientScore = 0;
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
    bool updateOnsetEvent (int64_t engineTime, int64_t lastFiredOnsetTime, const SampleFeatures& features,
                           const HistoryRings& history, OnsetCandidate& emitted) noexcept;
    OnsetCandidate refine (int64_t engineTime, int64_t onset, int64_t confirmedPeakTime, const HistoryRings& history) const noexcept;
    OnsetCandidate simpleMeasurement (int64_t engineTime, int64_t base, const HistoryRings& history) const noexcept;

    template <typename Lanes> void featureStages (const DetectionChunk& input, int length, FeatureChunk& f) noexcept;
    void featureStagesBaseline (const DetectionChunk& input, int length, FeatureChunk& f) noexcept;
    void featureStagesWide (const DetectionChunk& input, int length, FeatureChunk& f) noexcept;
    bool restsThroughChunk (const DetectionChunk& input, int length) const noexcept;
    void restThroughChunk (int length, FeatureChunk& f) const noexcept;
    void snapFeatures (const DetectionChunk& input, float keyWeighted) noexcept;
    // The score followers' loop: the followers, four of them side by side in
    // lanes (the score's fast and slow ones, towards S, and the key level's,
    // towards K), and the key's reference.
    struct ScoreLoop
    {
        ScoreFollowers followers;
        FloatLanes fourFollowers, rise, fall;
        float keyReference;
        bool followReference;
    };

    template <typename Lanes> void followAndScore (const DetectionChunk& input, int length, FeatureChunk& f) noexcept;
    void followBandsAt (Bands& b, const DetectionChunk& input, size_t i, FeatureChunk& f) const noexcept;
    template <typename Lanes> void scoreBands (const DetectionChunk& input, int from, int to, FeatureChunk& f) const noexcept;
    template <typename Lanes> void strengthOfChunk (int from, int to, FeatureChunk& f) const noexcept;
    template <typename Lanes> void feedForward (const DetectionChunk& input, int from, int to, FeatureChunk& f) const noexcept;
    void followScoresAt (ScoreLoop& loop, const DetectionChunk& input, size_t i, FeatureChunk& f) const noexcept;
    template <typename Lanes> void noveltyOfChunk (int length, FeatureChunk& f) noexcept;
    void followKeyReferenceThrough (const DetectionChunk& input, int length) noexcept;

    void dropStaleCandidates (int64_t engineTime, const HistoryRings& history) noexcept;
    bool isStale (const OnsetCandidate& candidate, int64_t engineTime, const HistoryRings& history) const noexcept
    {
        const auto keepWithin = (int64_t) tc.peakAfterOnsetSamples + history.usableAge() + 1;
        return candidate.time < 0 || engineTime - candidate.time > keepWithin;
    }

    static constexpr float keyReferenceFloor = 0.0005f;
    static constexpr float logFloor = 1.0e-7f;                 // guards the gate's logarithms
    static constexpr float dbPerNeper = 20.0f / 2.302585093f;  // 20 / ln 10
    static float dbToGain (float db) noexcept   { return std::pow (10.0f, db / 20.0f); }

    const ProcessingTimeConstants& tc;
    const DetectorTuning& tuning;
    DetectorBlockValues block;
    float msPerSample = 1000.0f / 44100.0f;
    float absoluteFloorGain = 0.0f, rangeGain = 0.001f;
};

} // namespace vembrik

#include "engine/TransientGateAndKey.h"
