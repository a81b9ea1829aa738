/*
 * Covers how a hit becomes a played layer. findPlayableColumn searches a column range that may
 * hold empty columns; RoundRobin picks a row per column in cycle, random or no-repeat mode;
 * rrReset and the host transport decide when cycling restarts; VoicePool picks a free voice or
 * steals the earliest; a cell preview request is mapped into the velocity range. Engine cases feed
 * rendered snare tracks through EngineHarness and read the chosen rows from h.played.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Columns with the given numbers of layers (0 = an empty column).
    std::shared_ptr<LayerSet> setOfRows (std::vector<int> rows, int length = 1)
    {
        // Each column comes from a one-column impulse set with at least one layer; a 0 entry then
        // has its layers cleared and its level and peak set to 0, giving an empty column.
        auto set = std::make_shared<LayerSet>();
        for (auto r : rows)
        {
            auto column = makeImpulseSet (1, std::max (r, 1), length)->bins.front();
            if (r == 0)
                column.layers.clear();
            set->bins.push_back (std::move (column));
            set->columnLevels.push_back (r > 0 ? 1.0f : 0.0f);
            set->columnPeaks.push_back (r > 0 ? 1.0f : 0.0f);
        }
        return set;
    }

    juce::AudioBuffer<float> snares (int count, double spacingSeconds, double firstSeconds = 0.1)
    {
        drums::TrackSpec spec;
        // Room for the first hit, count spacings and a 0.3 s tail at 48 kHz. Four hits 0.3 s apart
        // need (0.1 + 1.2 + 0.3)·48000 = 76800 samples.
        spec.length = (int64_t) ((firstSeconds + spacingSeconds * count + 0.3) * 48000.0);
        spec.hits = drums::evenlySpacedHits (48000.0, firstSeconds, spacingSeconds, count, { 0.8f }, drums::Drum::snare);
        return drums::renderTrack (spec);
    }

    std::vector<int> rowsOf (const std::vector<PlayedHit>& played)
    {
        std::vector<int> rows;
        for (const auto& p : played)
            rows.push_back (p.row);
        return rows;
    }
}

TEST (VoiceSelection, ColumnSearch)
{
    // Columns 0 to 6, of which only 0, 3, 4 and 6 hold layers.
    const auto set = setOfRows ({ 1, 0, 0, 2, 1, 0, 3 });
    // start and end bound the search and both can be returned, as the cases show; −1 means no
    // column in the range is playable.
    struct Case { int target, start, end, expected; };
    const Case cases[] = {
        { 3, 0, 6, 3 },     // playable target
        { 1, 0, 6, 0 },     // nearest below first on a tie… 0 is one away, 3 two
        { 2, 0, 6, 3 },     // 3 is one away, 0 two
        { 5, 0, 6, 4 },     // below before above at equal distance
        { 0, 1, 5, 3 },     // at or below the start: upwards from the start
        { 6, 1, 5, 4 },     // at or above the end: downwards from the end
        { 2, 1, 2, -1 },    // nothing playable in the range
        { 5, 5, 5, -1 },
        { -3, 0, 6, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (findPlayableColumn (*set, c.target, c.start, c.end), c.expected)
            << "target " << c.target << " in " << c.start << "…" << c.end;
}

TEST (VoiceSelection, CycleContinuesPerColumn)
{
    // Here the third argument 0 cycles: the first argument keys the count and the second is the
    // number of rows.
    RoundRobin rr;
    std::vector<int> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back (rr.chooseRow (2, 3, 0));
    EXPECT_EQ (rows, (std::vector<int> { 0, 1, 2, 0 }));

    EXPECT_EQ (rr.chooseRow (5, 3, 0), 0);   // another column has its own count
    EXPECT_EQ (rr.chooseRow (2, 3, 0), 1);   // and the first one continues where it left off
}

TEST (VoiceSelection, RandomModes)
{
    RoundRobin rr;
    // A fixed seed makes the draws repeatable. With argument 1 the draws are random: over 4000
    // draws from four rows, each row must appear more than 850 times against an even share of
    // 1000.
    rr.seed (12345);

    std::map<int, int> counts;
    for (int i = 0; i < 4000; ++i)
        ++counts[rr.chooseRow (0, 4, 1)];
    ASSERT_EQ (counts.size(), 4u);
    for (const auto& [row, n] : counts)
        EXPECT_GT (n, 850) << row;
    EXPECT_EQ (rr.chooseRow (1, 1, 1), 0);

    // No-repeat over two rows alternates after the first draw.
    const auto first = rr.chooseRow (3, 2, 2);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ (rr.chooseRow (3, 2, 2), (first + i) % 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rr.chooseRow (4, 1, 2), 0);

    // Over five rows it never repeats and reaches every row.
    std::map<int, int> seen;
    int previous = rr.chooseRow (6, 5, 2);
    for (int i = 0; i < 2000; ++i)
    {
        const auto row = rr.chooseRow (6, 5, 2);
        ASSERT_NE (row, previous);
        ++seen[row];
        previous = row;
    }
    EXPECT_EQ (seen.size(), 5u);

    // A zero state starts the generator from its fixed seed.
    RoundRobin zero, fixed;
    zero.seed (0);
    fixed.seed (0x6D2B79F5u);
    fixed.randomIndex (7);   // the fixed seed is the state before the first step
    zero.randomIndex (7);
    EXPECT_EQ (zero.rrRandomState, fixed.rrRandomState);
}

TEST (VoiceSelection, ResetRules)
{
    struct Case { const char* what; float reset; double spacing; bool transportRestart; std::vector<int> rows; };
    const Case cases[] = {
        { "off: a transport start keeps cycling", 0.0f, 0.3, true, { 0, 1, 2, 0 } },
        { "host transport: a transport start restarts", 1.0f, 0.3, true, { 0, 1, 0, 1 } },
        { "threshold timeout: 300 ms pauses keep cycling", 2.0f, 0.3, false, { 0, 1, 2, 0 } },
        { "threshold timeout: 500 ms pauses restart", 2.0f, 0.5, false, { 0, 0, 0, 0 } },
        { "host transport ignores pauses", 1.0f, 0.5, false, { 0, 1, 2, 0 } },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (48000.0);
        h.publish (setOfRows ({ 3 }));
        h.parameters[ParameterIndex::rrReset] = c.reset;
        // The rrReset values 0, 1 and 2 are the modes named in the case strings; a threshold
        // timeout restarts after a 500 ms pause but not after a 300 ms one.
        const auto track = snares (4, c.spacing);

        if (c.transportRestart)
        {
            // Two hits while playing, stop, then play again for the other two.
            const auto half = (int) ((0.1 + 1.5 * c.spacing) * 48000);
            juce::AudioBuffer<float> a (1, half), b (1, track.getNumSamples() - half);
            a.copyFrom (0, 0, track, 0, 0, half);
            b.copyFrom (0, 0, track, 0, half, b.getNumSamples());
            // Each callback receives the clock of the block's first sample and reports the
            // transport as playing from it; the stopped run reports false and position 0.
            h.run (a, nullptr, [] (int64_t first) { return HostTransport { true, true, first }; });
            juce::AudioBuffer<float> stopped (1, 256);
            stopped.clear();
            h.run (stopped, nullptr, [] (int64_t) { return HostTransport { true, false, 0 }; });
            h.run (b, nullptr, [] (int64_t first) { return HostTransport { true, true, first }; });
        }
        else
        {
            h.run (track);
        }
        EXPECT_EQ (rowsOf (h.played), c.rows) << c.what;
    }
}

TEST (VoiceSelection, TheThirtyThirdVoiceStealsTheEarliest)
{
    // The pool holds 32 voices (the thirty-third start in the test name has to steal), and indices
    // are handed out in order while any is free.
    VoicePool pool;
    const auto set = setOfRows ({ 1 }, 1000);
    for (int i = 0; i < VoicePool::size; ++i)
    {
        const auto index = pool.chooseVoiceIndex();
        EXPECT_EQ (index, i);
        pool.start (index, 0, 0, 1000, 1.0f, *set);
    }
    // With every voice busy the earliest started, voice 0, is chosen; once restarted, voice 1
    // becomes the earliest.
    EXPECT_EQ (pool.chooseVoiceIndex(), 0);
    pool.start (0, 0, 0, 1000, 1.0f, *set);
    EXPECT_EQ (pool.chooseVoiceIndex(), 1);

    // A free voice always wins over stealing.
    pool.voices[17].active = false;
    EXPECT_EQ (pool.chooseVoiceIndex(), 17);
}

TEST (VoiceSelection, OverlappingHitsStealTheEarliestVoice)
{
    EngineHarness h (48000.0);
    // Layers four seconds long, with 33 hits 0.1 s apart spanning 3.3 s, so every voice is still
    // sounding when the next hit comes.
    h.publish (setOfRows ({ 1 }, 48000 * 4));   // four-second layers all overlap
    h.run (snares (33, 0.1));
    ASSERT_EQ (h.played.size(), 33u);
    EXPECT_EQ (h.engine.voices.activeCount(), 32);
    // Start orders count from 0, so the thirty-third start is 32, and it went to voice 0.
    EXPECT_EQ (h.engine.voices.voices[0].startOrder, 32u) << "the first voice was taken over";
}

TEST (VoiceSelection, CellRequestOutsideTheRangePlaysItsNearestEnd)
{
    EngineHarness h (48000.0);
    h.publish (setOfRows ({ 1, 2, 0, 4 }, 1000));
    h.parameters[ParameterIndex::velocityRangeStart] = 0.0f;
    // Of the four columns, this range covers only columns 0 and 1.
    h.parameters[ParameterIndex::velocityRangeEnd] = 0.5f;     // columns 0 and 1
    juce::AudioBuffer<float> silence (1, 256);
    silence.clear();
    h.run (silence);

    // Column 3 is above the range, so the nearest end, column 1, plays; row 7 is clamped to that
    // column's rows 0 and 1, giving 1.
    h.inbox.requestCellPreview (3, 7);
    // The voice's trigger time must equal the clock before the block that serves the request.
    const auto clockAtRequest = h.engine.sampleClock;
    h.run (silence);

    EXPECT_FALSE (h.inbox.cellPreviewPending.load());
    ASSERT_EQ (h.engine.voices.activeCount(), 1);
    const auto& voice = h.engine.voices.voices[0];
    EXPECT_EQ (voice.column, 1);
    EXPECT_EQ (voice.row, 1);          // row 7 limited to the column's two rows
    EXPECT_EQ (voice.gain, 1.0f);
    EXPECT_TRUE (h.engine.hits.voiceStartedFlag);
    EXPECT_FALSE (h.engine.hits.hitFiredFlag);
    EXPECT_EQ (h.engine.hits.lastTriggerTime, clockAtRequest);
    EXPECT_TRUE (h.played.empty()) << "an audition is not a played hit";
}

TEST (VoiceSelection, CellRequestWaitsForLayers)
{
    EngineHarness h (48000.0);
    juce::AudioBuffer<float> silence (1, 64);
    silence.clear();
    // With no layer set published the request cannot be served and stays pending until a set
    // arrives.
    h.inbox.requestCellPreview (0, 0);
    h.run (silence);
    EXPECT_TRUE (h.inbox.cellPreviewPending.load());

    h.publish (setOfRows ({ 1 }, 100));
    h.run (silence);
    EXPECT_FALSE (h.inbox.cellPreviewPending.load());
    EXPECT_EQ (h.engine.voices.activeCount(), 1);
}
