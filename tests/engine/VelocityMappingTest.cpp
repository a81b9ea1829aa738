/*
 * Tests how a detected peak becomes a gain, a fractional column position and a target column.
 * VelocityBlockValues::compute turns the column count, range, levelling and curve into per-block
 * values. LevelTracker::shape applies these to each peak using a LayerSet, and
 * normalisePlayedColumn rescales a level by the played column's peak. The last test checks the
 * velocity range parameters end to end through EngineHarness, by the columns the played hits use.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Empty vectors keep the impulse set's own column peaks and levels.
    std::shared_ptr<LayerSet> setWith (int columns, std::vector<float> peaks = {}, std::vector<float> levels = {})
    {
        auto set = makeImpulseSet (columns, 1);
        if (! peaks.empty())
            set->columnPeaks = peaks;
        if (! levels.empty())
            set->columnLevels = levels;
        return set;
    }
}

TEST (VelocityMapping, RangeInColumns)
{
    struct Case { int columns; float start, end; int startColumn, endColumn; };
    // The expected columns fit the fraction times the column count, rounded down and held to the
    // last column. For example, 0.55 × 10 = 5.5 gives column 5, and 1.0 × 4 = 4 is held to column
    // 3.
    const Case cases[] = {
        { 0, 0.0f, 1.0f, 0, 0 },
        { 10, 0.0f, 1.0f, 0, 9 },
        { 10, 0.25f, 0.55f, 2, 5 },
        { 10, 0.5f, 0.5f, 5, 5 },      // an empty range still holds the start column
        { 10, 0.8f, 0.2f, 8, 8 },      // an end below the start is raised to it
        { 4, 1.0f, 1.0f, 3, 3 },       // the top column only
        { 4, 0.999f, 1.0f, 3, 3 },
        { 128, 0.0f, 0.004f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto v = VelocityBlockValues::compute (c.columns, c.start, c.end, 0.0f, 0.0f);
        EXPECT_EQ (v.startColumn, c.startColumn) << c.columns << " " << c.start << "…" << c.end;
        EXPECT_EQ (v.endColumn, c.endColumn) << c.columns << " " << c.start << "…" << c.end;
        EXPECT_EQ (v.span, c.endColumn - c.startColumn);
    }
}

TEST (VelocityMapping, LevelGainCurveAndColumnOfAFirstHit)
{
    struct Case { const char* what; int columns; float leveling, curve, peak; float gain; float position; int column; };
    // Positions span 0 to columns − 1, so a peak of 0.5 over 4 columns sits at 1.5. The curve
    // cases give 1 − 0.5⁵ = 0.96875 and 0.5⁵ = 0.03125, which scale by 100 to 96.875 and 3.125.
    const Case cases[] = {
        { "level 0.5 plays at its level", 4, 0.0f, 0.0f, 0.5f, 0.5f, 1.5f, 2 },      // 1.5 rounds to even
        { "level 1.4 is capped at 1.2", 4, 0.0f, 0.0f, 1.4f, 1.2f, 3.0f, 3 },
        { "full levelling plays the top at gain 1", 4, 1.0f, 0.0f, 0.2f, 1.0f, 3.0f, 3 },
        { "full levelling, loud hit", 4, 1.0f, 0.0f, 1.3f, 1.0f, 3.0f, 3 },
        { "curve +1: 1 − (1 − v)⁵", 101, 0.0f, 1.0f, 0.5f, 0.5f, 96.875f, 97 },
        { "curve −1: v⁵", 101, 0.0f, -1.0f, 0.5f, 0.5f, 3.125f, 3 },
        { "a curve below 0.0001 is not applied", 101, 0.0f, 0.00005f, 0.5f, 0.5f, 50.0f, 50 },
        { "one column: levelling does not pull the velocity", 1, 0.5f, 0.0f, 0.4f, 0.5f * 0.4f * 0.707946f + 0.5f, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        const auto set = setWith (c.columns);
        const auto block = VelocityBlockValues::compute (c.columns, 0.0f, 1.0f, c.leveling, c.curve);
        LevelTracker tracker;
        const auto hit = tracker.shape (c.peak, block, *set);
        EXPECT_NEAR (hit.gain, c.gain, 1.0e-5f) << c.what;
        EXPECT_NEAR (hit.position, c.position, 1.0e-3f) << c.what;
        EXPECT_EQ (hit.targetColumn, c.column) << c.what;
    }
}

TEST (VelocityMapping, NormalisationByThePlayedColumnsPeak)
{
    const auto set = setWith (4, { 0.5f, 0.05f, 0.01f, 1.0f });
    const auto off = VelocityBlockValues::compute (4, 0.0f, 1.0f, 0.0f, 0.0f);
    // The level is divided by the played column's peak, with the boost capped at 16. A peak of 0.5
    // doubles 0.5 to 1; a peak of 0.05 would boost by 20 and a peak of 0.01 by 100, but both stop
    // at 16; a peak of 1 leaves the level unchanged.
    EXPECT_FLOAT_EQ (normalisePlayedColumn (0.5f, 0, off, *set), 1.0f);
    EXPECT_FLOAT_EQ (normalisePlayedColumn (0.5f, 1, off, *set), 0.5f * 16.0f);   // 1/0.05 capped at 16
    EXPECT_FLOAT_EQ (normalisePlayedColumn (0.5f, 2, off, *set), 0.5f * 16.0f);
    EXPECT_FLOAT_EQ (normalisePlayedColumn (0.5f, 3, off, *set), 0.5f);

    // with levelling on, the column's peak is not compensated
    const auto levelling = VelocityBlockValues::compute (4, 0.0f, 1.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ (normalisePlayedColumn (0.5f, 0, levelling, *set), 0.5f);

    // a list whose length does not match the columns is not used
    auto broken = setWith (4);
    broken->columnPeaks = { 0.5f };
    EXPECT_FLOAT_EQ (normalisePlayedColumn (0.5f, 0, off, *broken), 0.5f);
}

TEST (VelocityMapping, LevellingFollowsARunningAverageAndSteadiesSimilarHits)
{
    const auto set = setWith (4);
    const auto block = VelocityBlockValues::compute (4, 0.0f, 1.0f, 0.5f, 0.0f);
    LevelTracker t;

    // The first hit seeds the running average with its own level.
    auto first = t.shape (0.8f, block, *set);
    EXPECT_FLOAT_EQ (first.levelledLevel, 0.8f);
    EXPECT_FLOAT_EQ (t.levelAverage, 0.8f);

    auto second = t.shape (0.4f, block, *set);          // pulled halfway to the average
    EXPECT_NEAR (second.levelledLevel, 0.6f, 1.0e-6f);
    EXPECT_NEAR (t.levelAverage, 0.768f, 1.0e-6f);      // falls by 0.08 of the difference

    // The levelled level is 1.0 + 0.5 × (0.768 − 1.0) = 0.884. The average moves 0.28 of the way
    // up, 0.768 + 0.28 × 0.232 = 0.83296, so it rises faster than it falls.
    auto third = t.shape (1.0f, block, *set);
    EXPECT_NEAR (third.levelledLevel, 0.884f, 1.0e-6f);
    EXPECT_NEAR (t.levelAverage, 0.83296f, 1.0e-6f);    // rises by 0.28

    // A hit within 0.88…1.14 of the previous level keeps within ±4 % of its gain.
    t.previousHitLevel = 0.884f;
    t.previousHitGain = 0.5f;
    t.hasPreviousHit = true;
    // 0.9 is 1.018 times 0.884, inside the similar band, so the gain is held to 0.5 × 1.04 = 0.52
    // before the final blend towards 1 gives 0.76.
    const auto similar = t.shape (0.9f, block, *set);
    EXPECT_GT (similar.levelledLevel * 0.707946f, 0.52f) << "the limit must be what holds the gain";
    EXPECT_NEAR (similar.gain, 0.52f + 0.5f * (1.0f - 0.52f), 1.0e-5f);
}

TEST (VelocityMapping, LevelCompensationBetweenNeighbouringColumns)
{
    // v = 0.2 · 0.5 + 0.5 = 0.6 → p = 1.2, between the levels 0.5 and 1.0
    const auto set = setWith (3, {}, { 0.2f, 0.5f, 1.0f });
    const auto block = VelocityBlockValues::compute (3, 0.0f, 1.0f, 0.5f, 0.0f);
    LevelTracker t;
    const auto hit = t.shape (0.2f, block, *set);
    EXPECT_EQ (hit.targetColumn, 1);
    const auto gx = 0.2f * 0.707946f;
    // The gain is the blended gain times v over the chosen column's level, 0.6 / 0.5 = 1.2.
    EXPECT_NEAR (hit.gain, (gx + 0.5f * (1.0f - gx)) * (0.6f / 0.5f), 1.0e-5f);
}

TEST (VelocityMapping, RangeRestrictsThePlayedColumns)
{
    drums::TrackSpec spec;
    spec.length = 48000 * 2;
    // The three gains are meant to spread the six hits over the eight columns.
    spec.hits = drums::evenlySpacedHits (48000.0, 0.2, 0.3, 6, { 0.95f, 0.5f, 0.2f }, drums::Drum::snare);

    struct Case { float start, end; int lowest, highest; };
    for (const auto& c : { Case { 0.0f, 1.0f, 0, 7 }, Case { 0.99f, 1.0f, 7, 7 }, Case { 0.25f, 0.5f, 2, 3 }, Case { 0.0f, 0.0f, 0, 0 } })
    {
        EngineHarness h (48000.0);
        h.publish (makeImpulseSet (8, 1));
        h.parameters[ParameterIndex::velocityRangeStart] = c.start;
        h.parameters[ParameterIndex::velocityRangeEnd] = c.end;
        h.run (drums::renderTrack (spec));
        ASSERT_EQ (h.played.size(), 6u);
        int lowest = 99, highest = -1;
        for (const auto& hit : h.played)
        {
            lowest = std::min (lowest, hit.column);
            highest = std::max (highest, hit.column);
        }
        EXPECT_GE (lowest, c.lowest) << c.start << "…" << c.end;
        EXPECT_LE (highest, c.highest) << c.start << "…" << c.end;
        // Only the full range must spread the hits beyond three neighbouring columns.
        if (c.start == 0.0f && c.end == 1.0f)
            EXPECT_GT (highest, lowest + 2) << "the full range spreads the dynamics";
    }
}
