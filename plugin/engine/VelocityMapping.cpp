/*
 * Maps a detected hit's peak to a column and gain. compute fixes the block's column range and
 * shaping values, and LevelTracker::shape levels the peak against a running average kept across
 * calls, curves it into a column position and compensates the gain. normalisePlayedColumn scales
 * the gain by the played column's peak when levelling is off.
 */
#include "engine/VelocityMapping.h"

#include "engine/TimeConstants.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

VelocityBlockValues VelocityBlockValues::compute (int columns, float rangeStart, float rangeEnd, float leveling, float curve) noexcept
{
    VelocityBlockValues v;
    v.columns = columns;
    v.lastColumn = std::max (columns - 1, 0);

    // Example: 8 columns with a range of 0.25 to 0.75 gives startF 2, start column 2, endF 6 and
    // end column 5, so span is 3; an end at or below the start still leaves endF one column past
    // startF.
    const auto startF = std::clamp ((float) columns * rangeStart, 0.0f, (float) v.lastColumn);
    v.startColumn = std::clamp ((int) std::floor (startF), 0, v.lastColumn);
    const auto endF = std::max (startF + 1.0f, std::min ((float) columns, (float) columns * rangeEnd));
    v.endColumn = std::clamp ((int) std::ceil (endF) - 1, v.startColumn, v.lastColumn);
    v.span = v.endColumn - v.startColumn;

    v.leveling = leveling;
    // With a single column the pull is dropped, and shape folds levelling into the gain instead.
    v.pull = columns >= 2 ? leveling : 0.0f;
    v.curve = curve;
    v.exponent = 1.0f + 4.0f * std::abs (curve);
    v.curveApplied = std::abs (curve) >= 0.0001f;
    return v;
}

namespace
{
    bool isUsable (const std::vector<float>& perColumn, const LayerSet& set) noexcept
    {
        return perColumn.size() == set.bins.size();
    }
}

ShapedHit LevelTracker::shape (float peak, const VelocityBlockValues& b, const LayerSet& set) noexcept
{
    constexpr float maximumLevel = 1.5f;
    constexpr float levelledGainTrim = 0.707946f;   // −3 dB
    const auto L = b.leveling;

    const auto w = std::clamp (peak, 0.0f, maximumLevel);
    float levelled = w;
    if (! hasLevelAverage)
    {
        levelAverage = w;
        hasLevelAverage = true;
    }
    else
    {
        // The hit is blended toward the old average before the average is updated, which rises at
        // 0.28 and falls at 0.08. Example: average 0.5, w 0.9 and L 0.5 give 0.7 and a new average
        // of 0.612.
        levelled = L == 0.0f ? w : w + L * (levelAverage - w);
        levelAverage += (w > levelAverage ? 0.28f : 0.08f) * (w - levelAverage);
    }

    ShapedHit hit;
    hit.levelledLevel = std::clamp (levelled, 0.0f, maximumLevel);
    const auto wL = hit.levelledLevel;

    if (L == 0.0f)
    {
        hit.gain = std::clamp (wL, 0.0f, 1.2f);
    }
    else
    {
        auto gx = std::clamp (wL * levelledGainTrim, 0.0f, 1.2f);
        if (hasPreviousHit)
        {
            const auto ratio = wL / std::max (previousHitLevel, 0.0001f);
            // A near-equal hit, within 0.88 to 1.14 of the previous level, keeps its gain within 4
            // % of the previous gain.
            if (ratio >= 0.88f && ratio <= 1.14f)
                gx = std::clamp (gx, 0.96f * previousHitGain, 1.04f * previousHitGain);
        }
        hit.gain = b.columns >= 2 ? gx + L * (1.0f - gx)
                                  : std::clamp (gx, 0.0f, 1.0f) * (1.0f - L) + L;
    }

    hit.velocity = std::clamp (wL, 0.0f, 1.0f);
    auto v = std::clamp (hit.velocity * (1.0f - b.pull) + b.pull, 0.0f, 1.0f);
    if (b.curveApplied)
        v = b.curve > 0.0f ? 1.0f - std::pow (1.0f - v, b.exponent) : std::pow (v, b.exponent);

    hit.position = (float) b.startColumn + v * (float) b.span;
    hit.targetColumn = std::clamp ((int) roundHalfEven (hit.position), b.startColumn, b.endColumn);

    const auto& levels = set.columnLevels;
    // Example: position 3.5 rounds half-even to column 4; levels of 0.4 at column 3 and 0.8 at
    // column 4 give 0.6 between them, so the gain is scaled by 0.75.
    if (L > 0.001f && b.columns >= 2 && isUsable (levels, set) && levels[(size_t) hit.targetColumn] > 0.0001f)
    {
        const auto i0 = std::min ((int) std::floor (hit.position), b.lastColumn);
        const auto i1 = std::min (i0 + 1, b.lastColumn);
        const auto f = std::clamp (hit.position - (float) i0, 0.0f, 1.0f);
        const auto between = levels[(size_t) i0] + f * (levels[(size_t) i1] - levels[(size_t) i0]);
        hit.gain *= std::clamp (between / levels[(size_t) hit.targetColumn], 0.35f, 2.5f);
    }

    return hit;
}

float normalisePlayedColumn (float gain, int m, const VelocityBlockValues& b, const LayerSet& set) noexcept
{
    const auto& peaks = set.columnPeaks;
    if (b.leveling <= 0.001f && isUsable (peaks, set) && peaks[(size_t) m] > 0.0001f)
        return gain * std::clamp (1.0f / peaks[(size_t) m], 0.5f, 16.0f);
    return gain;
}

} // namespace vembrik
