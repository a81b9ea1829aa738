#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // A sample whose every level is `v`, so a record tells which column it came from.
    AnalysisFeed::Sample uniformSample (float v, bool voiceStarted = false, int64_t trigger = -1)
    {
        return { v, v, v, v, v, v, v, v, v, v, v, v, voiceStarted, trigger };
    }

    AnalysisFeed::Completion uniformCompletion (float v, int64_t engineTime, int column = 0)
    {
        return { v, v, v, false, false, column, column, engineTime };
    }

    void writeRecord (AnalysisFeed& feed, float v, int column = 0)
    {
        for (int i = 0; i < AnalysisFeed::samplesPerColumn; ++i)
            feed.accumulate (uniformSample (v), uniformCompletion (v, i, column));
    }

    std::vector<ScopeColumn> drainAll (AnalysisFeed& feed)
    {
        std::vector<ScopeColumn> all;
        ScopeColumn buffer[AnalysisFeed::maxRecordsPerDrain];
        for (int n; (n = feed.drain (buffer, AnalysisFeed::maxRecordsPerDrain)) > 0;)
            all.insert (all.end(), buffer, buffer + n);
        return all;
    }

    juce::AudioBuffer<float> silence (int n)
    {
        juce::AudioBuffer<float> b (1, n);
        b.clear();
        return b;
    }
}

TEST (AnalysisFeed, RunsWhileAnyEditorIsOpen)
{
    EngineHarness h (48000.0);
    auto& feed = h.engine.analysis;
    h.run (silence (2880));
    EXPECT_TRUE (drainAll (feed).empty()) << "no editor, no records";

    feed.editorOpened();
    feed.editorOpened();
    feed.editorClosed();
    h.run (silence (2880));
    EXPECT_EQ (drainAll (feed).size(), 10u);

    feed.editorClosed();
    EXPECT_EQ (feed.editorOpenCount.load(), 0);
    h.run (silence (2880));
    EXPECT_TRUE (drainAll (feed).empty());

    feed.editorClosed();   // an extra close never makes the count negative
    EXPECT_EQ (feed.editorOpenCount.load(), 0);
}

TEST (AnalysisFeed, TriggerAgeCountsColumnsFromTheEarliestTrigger)
{
    AnalysisFeed feed;
    // The voice starts at sample 1000 of the column for a hit whose onset was
    // at engine time 1000; the column ends at engine time 2100.
    const int64_t columnStart = 2100 - (AnalysisFeed::samplesPerColumn - 1);
    for (int i = 0; i < AnalysisFeed::samplesPerColumn; ++i)
    {
        const bool started = i >= 100;
        feed.accumulate (uniformSample (0.1f, started, started ? 1000 : -1),
                         uniformCompletion (0.1f, columnStart + i));
    }
    const auto records = drainAll (feed);
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].triggered, 1);
    EXPECT_NEAR (records[0].triggerAge, 1100.0f / 288.0f, 1.0e-4f);   // ≈ 3.82
}

TEST (AnalysisFeed, AnAuditionStartsAVoiceButFiresNoHit)
{
    EngineHarness h (48000.0);
    h.publish (makeImpulseSet (2, 2, 500));
    h.engine.analysis.editorOpened();
    h.run (silence (1024));
    drainAll (h.engine.analysis);

    h.inbox.requestCellPreview (1, 1);
    h.run (silence (1024));
    const auto records = drainAll (h.engine.analysis);
    ASSERT_FALSE (records.empty());
    int voiceStarted = 0, fired = 0, triggered = 0;
    for (const auto& r : records)
    {
        voiceStarted += r.voiceStarted;
        fired += r.hitFired;
        triggered += r.triggered;
        if (r.voiceStarted)
        {
            EXPECT_EQ (r.hitColumn, 1);
            EXPECT_EQ (r.hitRow, 1);
        }
    }
    EXPECT_EQ (voiceStarted, 1);
    EXPECT_EQ (triggered, 1);
    EXPECT_EQ (fired, 0);
}

TEST (AnalysisFeed, APlayedHitIsMarkedInItsRecord)
{
    EngineHarness h (48000.0);
    h.publish (makeImpulseSet (1, 1));
    h.engine.analysis.editorOpened();
    drums::TrackSpec spec;
    spec.length = 24000;
    spec.hits = { { 9600, 0.7f, drums::Drum::snare } };
    h.run (drums::renderTrack (spec));
    const auto records = drainAll (h.engine.analysis);
    EXPECT_EQ (records.size(), (size_t) (24000 / 288));
    int fired = 0;
    for (const auto& r : records)
        if (r.hitFired)
        {
            ++fired;
            EXPECT_NEAR (r.hitLevel, h.played.at (0).level, 1.0e-6f);
            EXPECT_GT (r.threshold, 0.1f);
            EXPECT_NEAR (r.detailThreshold, 0.112202f, 1.0e-5f);
        }
    EXPECT_EQ (fired, 1);
}

// A reader left behind by more than the ring holds resumes at the oldest
// record still whole and reads on in order; one within reach loses nothing.
TEST (AnalysisFeed, AFullRingDropsTheOldest)
{
    struct Case { const char* what; int readFirst, writtenAfter; };
    const int keep = AnalysisFeed::ringSize - 1;
    const Case cases[] = {
        { "one lap and a bit, nothing read", 0, AnalysisFeed::ringSize + 100 },
        { "exactly what the ring keeps", 700, keep },
        { "one record more than it keeps", 700, keep + 1 },
        { "two laps after a partial read", 1000, 2 * AnalysisFeed::ringSize },
        { "lapped eleven times", 3000, 11 * AnalysisFeed::ringSize + 17 },
    };

    for (const auto& c : cases)
    {
        AnalysisFeed feed;
        int k = 0;
        for (; k < c.readFirst; ++k)
            writeRecord (feed, (float) k, k % 256);
        ASSERT_EQ (drainAll (feed).size(), (size_t) c.readFirst) << c.what;

        const int total = c.readFirst + c.writtenAfter;
        for (; k < total; ++k)
            writeRecord (feed, (float) k, k % 256);

        // The levels are limited to 0…1, but detailThreshold is not: it carries k.
        const auto records = drainAll (feed);
        const auto expected = std::min (c.writtenAfter, keep);
        ASSERT_EQ (records.size(), (size_t) expected) << c.what;
        for (int i = 0; i < expected; ++i)
            ASSERT_EQ (records[(size_t) i].detailThreshold, (float) (total - expected + i)) << c.what << ", record " << i;
        EXPECT_TRUE (drainAll (feed).empty()) << c.what;
    }
}

// The race made on purpose. The producer writes as fast as it can; the
// consumer, in the middle of a drain, stalls now and then until the producer
// has lapped it (sometimes by just under a lap, so that it goes on reading
// slots that are being rewritten); a third thread keeps both cores busy, so
// either side is also preempted mid-copy. Every record read must be whole
// (all fields from one record) and newer than the one before it.
TEST (AnalysisFeed, ConcurrentProducerAndConsumerNeverYieldATornRecord)
{
    AnalysisFeed feed;
    constexpr int records = 40000;   // about ten laps of the ring
    constexpr uint64_t lap = AnalysisFeed::ringSize;
    std::atomic<bool> done { false };

    std::thread busy ([&]
    {
        uint64_t x = 1;
        while (! done.load (std::memory_order_relaxed))
            x = x * 6364136223846793005ull + 1442695040888963407ull;
        EXPECT_NE (x, 0u);
    });

    // Record k (from 1) carries k / records in its levels and k mod 256 in its cell.
    std::thread producer ([&]
    {
        for (int k = 1; k <= records; ++k)
            writeRecord (feed, (float) k / (float) records, k % 256);
        done = true;
    });

    std::minstd_rand random (20260101u);
    int torn = 0, read = 0, outOfOrder = 0, stalls = 0;
    long previous = 0, skipped = 0;

    auto check = [&] (const ScopeColumn& r)
    {
        const auto v = r.hitStrength;
        const auto k = std::lround (v * (float) records);
        const bool whole = r.inputLevel == v && r.pendingPeak == v && r.keyLevelSlow == v && r.bodyEnvelope == v
                           && r.hitLevel == v && r.detailThreshold == v && r.hitColumn == k % 256 && r.hitRow == k % 256;
        torn += whole ? 0 : 1;
        outOfOrder += k > previous ? 0 : 1;
        skipped += std::max (k - previous - 1, 0L);
        previous = k;
        ++read;

        // The first stall lasts two laps whatever the scheduler does, so
        // every run has the reader lapped in the middle of a drain.
        if (stalls == 0 || random() % 128 == 0)
        {
            const auto ahead = stalls == 0 ? 2 * lap : lap - 64 + random() % (2 * lap + 64);
            while (! done.load() && feed.scopeWriteIndex.load() < (uint64_t) k + ahead)
                std::this_thread::yield();
            ++stalls;
        }
    };

    while (! done.load() || feed.scopeReadIndex.load() != feed.scopeWriteIndex.load())
        feed.drain (AnalysisFeed::maxRecordsPerDrain, check);
    producer.join();
    busy.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (previous, records) << "the newest record is read last";
    EXPECT_GT (read, 0);
    EXPECT_GT (skipped, 0) << "the producer never lapped the reader, so the race was not tried";
}
