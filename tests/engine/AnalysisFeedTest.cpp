#include "EngineHarness.h"

#include <gtest/gtest.h>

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

TEST (AnalysisFeed, AFullRingDropsTheOldest)
{
    AnalysisFeed feed;
    const int total = AnalysisFeed::ringSize + 100;
    for (int k = 0; k < total; ++k)
        writeRecord (feed, (float) k / (float) total);

    const auto records = drainAll (feed);
    // the ring keeps one slot free, so it holds the newest ringSize − 1 records
    ASSERT_EQ (records.size(), (size_t) (AnalysisFeed::ringSize - 1));
    EXPECT_FLOAT_EQ (records.front().hitStrength, (float) (total - AnalysisFeed::ringSize + 1) / (float) total);
    EXPECT_FLOAT_EQ (records.back().hitStrength, (float) (total - 1) / (float) total);
}

// The producer writes records as fast as it can while the consumer drains:
// every record read must be whole (all fields from one column) and in order.
TEST (AnalysisFeed, ConcurrentProducerAndConsumerNeverYieldATornRecord)
{
    AnalysisFeed feed;
    constexpr int records = 60000;
    std::atomic<bool> done { false };

    std::thread producer ([&]
    {
        for (int k = 1; k <= records; ++k)
            writeRecord (feed, (float) k / (float) records, k % 256);
        done = true;
    });

    int torn = 0, read = 0, outOfOrder = 0;
    long previous = 0;
    std::vector<ScopeColumn> buffer (AnalysisFeed::maxRecordsPerDrain);
    while (! done.load() || feed.scopeReadIndex.load() != feed.scopeWriteIndex.load())
    {
        const auto n = feed.drain (buffer.data(), (int) buffer.size());
        for (int i = 0; i < n; ++i)
        {
            const auto& r = buffer[(size_t) i];
            const auto v = r.hitStrength;
            const auto k = std::lround (v * (float) records);
            const bool whole = r.inputLevel == v && r.pendingPeak == v && r.keyLevelSlow == v && r.bodyEnvelope == v
                               && r.hitLevel == v && r.detailThreshold == v && r.hitColumn == k % 256 && r.hitRow == k % 256;
            torn += whole ? 0 : 1;
            outOfOrder += k > previous ? 0 : 1;
            previous = k;
        }
        read += n;
    }
    producer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_GT (read, 0);
}
