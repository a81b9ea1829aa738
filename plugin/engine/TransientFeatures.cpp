// The detector's features, a chunk at a time and stage by stage. The band
// and score followers run across time and stay sample by sample; the
// arithmetic between them does not, and runs four samples at once. Every
// lane operation is the IEEE operation of the scalar expression it replaces,
// in the same order, so the values are the same bit for bit.
#include "engine/TransientDetector.h"
#include "engine/WideExponential.h"
#include "engine/WideInstructions.h"
#include "engine/WideLanes.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

namespace
{
    constexpr float divisionFloor = 1.0e-4f;
    constexpr float minus68Db = 0.000398107f;
    constexpr float minus48Db = 0.00398107f;

    // Chunks run in whole steps of lanes (four, or eight on the AVX2 path);
    // the values past the chunk's end are computed from stale inputs and never
    // read. The chunk's capacity is a whole number of steps of either width.
    template <typename Lanes>
    constexpr int laneWidth = (int) (sizeof (Lanes) / sizeof (float));
    static_assert (detectorChunkCapacity % 8 == 0);

    template <typename Lanes>
    int laneSteps (int length) noexcept     { return (length + laneWidth<Lanes> - 1) / laneWidth<Lanes> * laneWidth<Lanes>; }
}

// Digital silence reaching a detector at rest: with every follower at +0 and
// every input at +0, each stage computes +0 again, the sample is quiet and no
// band is flagged; the chunk's values are known without computing them.
forcedinline bool TransientDetector::restsThroughChunk (const DetectionChunk& in, int length) const noexcept
{
    auto bitsOf = [] (float v) { uint32_t b; __builtin_memcpy (&b, &v, sizeof (b)); return b; };

    if (keySnap)
        return false;
    const Bands atRest {};
    if (__builtin_memcmp (&bands, &atRest, sizeof (Bands)) != 0)
        return false;
    uint32_t bits = 0;
    const auto& v = scores;
    for (auto value : { v.scoreFast, v.scoreSlow, v.novelty, v.noveltyRise, v.hitStrength, transientScore,
                        v.balancedLevelEnvelope, v.keyLevelFast, v.keyLevelSlow })
        bits |= bitsOf (value);
    for (const auto* values : { &in.band[low], &in.band[mid], &in.band[high], &in.detection, &in.keyWeighted })
        for (int s = 0; s < length; ++s)
            bits |= bitsOf ((*values)[(size_t) s]);
    return bits == 0;
}

forcedinline void TransientDetector::restThroughChunk (int length, FeatureChunk& f) const noexcept
{
    const auto n = (size_t) length;
    for (auto* values : { &f.score, &f.novelty, &f.noveltyRise, &f.hitStrength, &f.balancedLevel })
        std::fill_n (values->begin(), n, 0.0f);
    std::fill_n (f.scoreAndKeyLevels.begin(), n, FloatLanes {});
    std::fill_n (f.quiet.begin(), n, (uint8_t) 1);
    std::fill_n (f.flags.begin(), n, (uint8_t) 0);
    std::fill_n (f.strong.begin(), n, (uint8_t) 0);
}

// The first sample after a reset: the followers start at its levels.
forcedinline void TransientDetector::snapFeatures (const DetectionChunk& in, float keyWeighted) noexcept
{
    resetBandsAndScores();
    const FloatLanes levels { in.band[low][0], in.band[mid][0], in.band[high][0], 0.0f };
    bands.bandFast = bands.bandSlow = levels;
    bands.bandPower = levels * levels;
    scores.balancedLevelEnvelope = scores.keyLevelFast = scores.keyLevelSlow = keyWeighted;
    keySnap = false;
}

// The band followers of one sample, the three bands in lanes.
forcedinline void TransientDetector::followBandsAt (Bands& b, const DetectionChunk& in, size_t i, FeatureChunk& f) const noexcept
{
    const FloatLanes levels { in.band[low][i], in.band[mid][i], in.band[high][i], 0.0f };

    const auto previousFast = b.bandFast;
    b.bandFast = followLanes (b.bandFast, levels, tc.bandFast.rise, tc.bandFast.fall);
    b.bandRise = b.bandFast - previousFast;
    b.bandSlow = followLanes (b.bandSlow, levels, tc.bandSlow.rise, tc.bandSlow.fall);

    const auto previousPower = b.bandPower;
    b.bandPower = b.bandPower + lanes (tc.bandPower) * (levels * levels - b.bandPower);
    const auto powerRise = lanesMax (b.bandPower - previousPower, lanes (0.0f));
    b.bandPowerRiseFast = followLanes (b.bandPowerRiseFast, powerRise, tc.bandPowerRiseFast.rise, tc.bandPowerRiseFast.fall);
    b.bandPowerRiseSlow = followLanes (b.bandPowerRiseSlow, powerRise, tc.bandPowerRiseSlow.rise, tc.bandPowerRiseSlow.fall);

    f.bandFast[i] = b.bandFast;
    f.bandSlow[i] = b.bandSlow;
    f.bandRise[i] = b.bandRise;
    f.powerRiseFast[i] = b.bandPowerRiseFast;
    f.powerRiseSlow[i] = b.bandPowerRiseSlow;
}

// Per sample, from the followers: the bands' ratios and scores, the score S,
// the rise terms A and B, the balanced level (and the target of its follower,
// clamp(2 · level, 0, 4)) and the excitation E; the band flags of the onset event.
template <typename Lanes>
forcedinline void TransientDetector::scoreBands (const DetectionChunk& in, int from, int to, FeatureChunk& f) const noexcept
{
    using L = LaneOps<Lanes>;
    using Mask = decltype (Lanes {} < Lanes {});
    const auto zero = L::all (0.0f);
    for (int step = from; step < laneSteps<Lanes> (to); step += laneWidth<Lanes>)
    {
        const auto i = (size_t) step;
        Lanes fast[3], slow[3], bandRise[3], powerRiseFast[3], powerRiseSlow[3];
        L::loadBands (&f.bandFast[i], fast);
        L::loadBands (&f.bandSlow[i], slow);
        L::loadBands (&f.bandRise[i], bandRise);
        L::loadBands (&f.powerRiseFast[i], powerRiseFast);
        L::loadBands (&f.powerRiseSlow[i], powerRiseSlow);

        Lanes ratio[3], score[3], rise[3];
        Mask flagged[3], strongBand {};
        for (int band = low; band <= high; ++band)
        {
            const auto k = (size_t) band;
            ratio[k] = lanesMin (lanesSqrt (lanesMax (powerRiseFast[k] - L::all (0.6f) * powerRiseSlow[k], zero))
                                     / lanesMax (L::all (0.6f) * slow[k], L::all (divisionFloor)),
                                 L::all (6.0f));
            score[k] = lanesClamp (L::all (0.45f) * lanesClamp (fast[k] / lanesMax (slow[k], L::all (minus68Db)) - L::all (1.0f), 0.0f, 6.0f)
                                       + L::all (0.7f) * ratio[k],
                                   0.0f, 6.0f);
            rise[k] = lanesMax (lanesMax (bandRise[k], zero) / lanesMax (slow[k], L::all (divisionFloor)),
                                L::all (0.18f) * ratio[k]);
            storeLanes (&f.bandRatio[k][i], ratio[k]);
            storeLanes (&f.bandScore[k][i], score[k]);

            // The onset event's band flags: a band rising with a score of
            // 0.115 flags it, with 0.24 the hit counts as strong.
            const auto rising = fast[k] > slow[k];
            flagged[k] = rising & (score[k] >= L::all (0.115f));
            strongBand = strongBand | (rising & (score[k] >= L::all (0.24f)));
        }
        const auto flags = (flagged[low] & 1) | (flagged[mid] & 2) | (flagged[high] & 4);
        const auto flaggedBands = (flagged[low] & 1) + (flagged[mid] & 1) + (flagged[high] & 1);
        storeLaneBytes (&f.flags[i], flags);
        storeLaneBytes (&f.strong[i], (strongBand | (flaggedBands >= 2)) & 1);

        const auto S = lanesMax (L::all (0.52f) * score[high] + L::all (0.14f) * score[low] + L::all (0.34f) * score[mid], zero);
        const auto A = lanesClamp (L::all (8.0f) * rise[high] + L::all (3.4f) * rise[mid] + score[high] + L::all (0.38f) * score[mid], 0.0f, 8.0f);
        const auto B = lanesClamp (L::all (6.8f) * rise[low] + L::all (2.4f) * rise[mid] + L::all (0.95f) * score[low] + L::all (0.24f) * score[mid],
                                   0.0f, 8.0f);

        const auto balance = lanesMax (L::all (0.24f) * slow[low] + L::all (0.46f) * slow[mid] + L::all (0.3f) * slow[high], L::all (divisionFloor));
        Lanes w[3];
        for (int band = low; band <= high; ++band)
            w[band] = lanesClamp (lanesSqrt (balance / lanesMax (slow[band], L::all (divisionFloor))), 0.6f, 1.7f);
        const auto level = lanesMax (L::all (0.45f) * L::load (&in.detection[i]),
                                     L::all (1.85f) * (L::all (0.24f) * w[low] * L::load (&in.band[low][i])
                                                      + L::all (0.46f) * w[mid] * L::load (&in.band[mid][i])
                                                      + L::all (0.3f) * w[high] * L::load (&in.band[high][i])));
        const auto E = lanesMin (lanesMax (lanesMax (L::all (0.32f) * A, L::all (0.32f) * B), L::all (0.55f) * S), L::all (8.0f));

        storeLanes (&f.score[i], S);
        storeLanes (&f.level[i], level);
        storeLanes (&f.balancedTarget[i], lanesClamp (L::all (2.0f) * level, 0.0f, 4.0f));
        storeLanes (&f.excitation[i], E);
    }
}

// strength = clamp(clamp(1.05 · lev, 0, 1) · (0.2 + 1.2 · clamp(1 − e^(−0.42·E), 0, 1)), 0, 1).
template <typename Lanes>
forcedinline void TransientDetector::strengthOfChunk (int from, int to, FeatureChunk& f) const noexcept
{
    using L = LaneOps<Lanes>;
    // e^(−0.42·E) in place of E; at E = 0 (most of silence) it is exactly 1,
    // which the library's expf returns too.
    if (wideExponential)
    {
        for (int s = from; s < to; ++s)
            f.excitation[(size_t) s] *= -0.42f;
        wideExponentials (f.excitation.data() + from, to - from);
    }
    else
    {
        for (int s = from; s < to; ++s)
        {
            auto& e = f.excitation[(size_t) s];
            e = e == 0.0f ? 1.0f : std::exp (-0.42f * e);
        }
    }

    for (int step = from; step < laneSteps<Lanes> (to); step += laneWidth<Lanes>)
    {
        const auto i = (size_t) step;
        const auto decay = L::load (&f.excitation[i]);
        const auto level = L::load (&f.level[i]);
        storeLanes (&f.strength[i], lanesClamp (lanesClamp (L::all (1.05f) * level, 0.0f, 1.0f)
                                                    * (L::all (0.2f) + L::all (1.2f) * lanesClamp (L::all (1.0f) - decay, 0.0f, 1.0f)),
                                                0.0f, 1.0f));
    }
}

// The feed-forward arithmetic of samples from to to, between the band and the score followers.
template <typename Lanes>
forcedinline void TransientDetector::feedForward (const DetectionChunk& in, int from, int to, FeatureChunk& f) const noexcept
{
    scoreBands<Lanes> (in, from, to, f);
    strengthOfChunk<Lanes> (from, to, f);
}

// The followers of the score, the strength and the levels, one sample.
forcedinline void TransientDetector::followScoresAt (ScoreLoop& loop, const DetectionChunk& in, size_t i, FeatureChunk& f) const noexcept
{
    auto& v = loop.followers;
    const auto S = f.score[i];
    const auto K = in.keyWeighted[i];
    loop.fourFollowers = followLanes (loop.fourFollowers, FloatLanes { S, S, K, K }, loop.rise, loop.fall);

    const auto strength = f.strength[i];
    v.hitStrength = strength > v.hitStrength ? strength : v.hitStrength + tc.hitStrengthFall * (strength - v.hitStrength);
    v.hitStrength = std::clamp (v.hitStrength, 0.0f, 1.0f);

    v.balancedLevelEnvelope = tc.balancedLevel.follow (v.balancedLevelEnvelope, f.balancedTarget[i]);
    if (loop.followReference)
        loop.keyReference = followKeyReference (loop.keyReference, K);

    f.scoreAndKeyLevels[i] = loop.fourFollowers;
    f.hitStrength[i] = v.hitStrength;
    f.balancedLevel[i] = v.balancedLevelEnvelope;
}

// The band followers and the score followers are each a chain from one
// sample to the next that no lane can shorten. They run a stretch apart in
// one loop, so that the processor works on both chains at once: the score
// followers of a stretch beside the band followers of the next; the
// feed-forward arithmetic of a stretch (band scores, S, the strength) runs in
// lanes between the two.
template <typename Lanes>
forcedinline void TransientDetector::followAndScore (const DetectionChunk& in, int length, FeatureChunk& f) noexcept
{
    constexpr int stretch = 64;
    static_assert (stretch % 8 == 0 && detectorChunkCapacity % stretch == 0);
    // No lambda here that works on lanes: it would lose the AVX2 target.
    const auto endOf = [length] (int from) { return std::min (from + stretch, length); };

    auto b = bands;
    const auto& v = scores;
    ScoreLoop loop { v, { v.scoreFast, v.scoreSlow, v.keyLevelFast, v.keyLevelSlow },
                     { tc.scoreFast.rise, tc.scoreSlow.rise, tc.keyLevelFast.rise, tc.keyLevelSlow.rise },
                     { tc.scoreFast.fall, tc.scoreSlow.fall, tc.keyLevelFast.fall, tc.keyLevelSlow.fall },
                     key.keyReference, in.keyReferenceInFeatures };

    for (int s = 0; s < endOf (0); ++s)
        followBandsAt (b, in, (size_t) s, f);
    feedForward<Lanes> (in, 0, endOf (0), f);

    for (int from = 0; from < length; from += stretch)
    {
        const auto next = from + stretch;
        int s = from;
        for (int t = next; t < endOf (next); ++s, ++t)
        {
            followBandsAt (b, in, (size_t) t, f);
            followScoresAt (loop, in, (size_t) s, f);
        }
        for (; s < endOf (from); ++s)
            followScoresAt (loop, in, (size_t) s, f);
        if (next < length)
            feedForward<Lanes> (in, next, endOf (next), f);
    }

    bands = b;
    const auto last = (size_t) (length - 1);
    for (int band = low; band <= high; ++band)
    {
        bands.bandRatio[band] = f.bandRatio[(size_t) band][last];
        bands.score[band] = f.bandScore[(size_t) band][last];
    }
    scores = loop.followers;
    const auto& followers = f.scoreAndKeyLevels[last];
    scores.scoreFast = followers[FeatureChunk::scoreFastLane];
    scores.scoreSlow = followers[FeatureChunk::scoreSlowLane];
    scores.keyLevelFast = followers[FeatureChunk::keyLevelFastLane];
    scores.keyLevelSlow = followers[FeatureChunk::keyLevelSlowLane];
    key.keyReference = loop.keyReference;
}

// The novelty (how far the fast score follower stands above the slow one),
// its rise from the sample before, and the quiet test of the onset event;
// all of it follows from the followers' values, so it runs in lanes.
template <typename Lanes>
forcedinline void TransientDetector::noveltyOfChunk (int length, FeatureChunk& f) noexcept
{
    using L = LaneOps<Lanes>;
    for (int step = 0; step < laneSteps<Lanes> (length); step += laneWidth<Lanes>)
    {
        const auto i = (size_t) step;
        Lanes followers[3];     // the score's fast and slow followers (and the key level's fast one)
        L::loadBands (&f.scoreAndKeyLevels[i], followers);
        const auto slow = followers[FeatureChunk::scoreSlowLane];
        const auto ratio = followers[FeatureChunk::scoreFastLane] / lanesMax (slow, L::all (minus48Db));
        storeLanes (&f.novelty[i], lanesMax (ratio - L::all (1.0f), L::all (0.0f)));
        const auto quiet = (L::load (&f.score[i]) <= L::all (minus68Db)) | ((slow <= L::all (minus48Db)) & (ratio <= L::all (1.02f)));
        storeLaneBytes (&f.quiet[i], quiet & 1);
    }

    f.noveltyRise[0] = f.novelty[0] - scores.novelty;
    for (int s = 1; s < length; ++s)
        f.noveltyRise[(size_t) s] = f.novelty[(size_t) s] - f.novelty[(size_t) s - 1];

    const auto last = (size_t) (length - 1);
    scores.novelty = f.novelty[last];
    scores.noveltyRise = f.noveltyRise[last];
    transientScore = f.score[last];
    quiet = f.quiet[last] != 0;
}

forcedinline void TransientDetector::followKeyReferenceThrough (const DetectionChunk& in, int length) noexcept
{
    if (! in.keyReferenceInFeatures)
        return;
    auto keyReference = key.keyReference;
    for (int s = 0; s < length; ++s)
        keyReference = followKeyReference (keyReference, in.keyWeighted[(size_t) s]);
    key.keyReference = keyReference;
}

template <typename Lanes>
forcedinline void TransientDetector::featureStages (const DetectionChunk& in, int length, FeatureChunk& f) noexcept
{
    if (restsThroughChunk (in, length))
    {
        restThroughChunk (length, f);
        followKeyReferenceThrough (in, length);
        quiet = true;
        return;
    }

    if (keySnap)
        snapFeatures (in, in.keyWeighted[0]);

    followAndScore<Lanes> (in, length, f);
    noveltyOfChunk<Lanes> (length, f);
}

void TransientDetector::featureChunk (const DetectionChunk& in, int length, FeatureChunk& f) noexcept
{
    if (length < 1)
        return;
    if (wideInstructions)
        featureStagesWide (in, length, f);
    else
        featureStagesBaseline (in, length, f);
}

void TransientDetector::featureStagesBaseline (const DetectionChunk& in, int length, FeatureChunk& f) noexcept
{
    featureStages<FloatLanes> (in, length, f);
}

VEMBRIK_WIDE_TARGET void TransientDetector::featureStagesWide (const DetectionChunk& in, int length, FeatureChunk& f) noexcept
{
   #if VEMBRIK_WIDE_LANES
    featureStages<WideLanes> (in, length, f);
   #else
    featureStages<FloatLanes> (in, length, f);
   #endif
}

} // namespace vembrik
