/*
 * Tests how the engine follows host transport: with no play head, when the transport starts, on a
 * jump backwards, and when aligning hits to the host timeline. Some tests run whole tracks through
 * EngineHarness::run. Others call engine.process through processOneBlock, so each block can carry
 * its own HostTransport. After each run the tests read sampleClock, history fill, active voices
 * and pending hits to see whether a reset happened.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    juce::AudioBuffer<float> snareTrack (int64_t length, std::vector<int64_t> positions, float gain = 0.8f)
    {
        drums::TrackSpec spec;
        spec.length = length;
        for (auto p : positions)
            spec.hits.push_back ({ p, gain, drums::Drum::snare });
        return drums::renderTrack (spec);
    }

    juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& b, int start, int n)
    {
        juce::AudioBuffer<float> s (b.getNumChannels(), n);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            s.copyFrom (ch, 0, b, ch, start, n);
        return s;
    }

    // The input goes to the first channel of a cleared stereo block, so the second channel stays
    // silent.
    void processOneBlock (EngineHarness& h, juce::AudioBuffer<float> input, HostTransport t)
    {
        juce::AudioBuffer<float> block (2, input.getNumSamples());
        block.clear();
        block.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
        h.engine.process (block, { 1, 0, 2 }, t);
    }
}

// With no transport, each hit starts one history length after its onset, and the clock counts all
// 48000 samples.
TEST (Transport, WithoutAPlayHeadTheEngineRunsOnItsSampleClock)
{
    EngineHarness h (48000.0);
    h.publish (makeImpulseSet (1, 1));
    h.run (snareTrack (48000, { 10000, 30000 }));
    ASSERT_EQ (h.played.size(), 2u);
    for (const auto& hit : h.played)
        EXPECT_EQ (hit.startClock, hit.onsetTime + h.engine.getHistoryLength());
    EXPECT_EQ (h.engine.sampleClock, 48000);
}

TEST (Transport, StartResetsTheEngineAndStopsVoices)
{
    EngineHarness h (48000.0);
    h.publish (makeImpulseSet (1, 1, 48000));   // long layers keep voices sounding
    const auto track = snareTrack (24000, { 4000, 12000 });

    // Stopped transport with a position: no reset, voices start.
    for (int start = 0; start < 24000; start += 256)
        processOneBlock (h, slice (track, start, std::min (256, 24000 - start)), { true, false, start });
    ASSERT_EQ (h.engine.voices.activeCount(), 2);
    ASSERT_GT (h.engine.sampleClock, 20000);

    // A playing transport at position 0 counts as a start. It stops both voices and restarts the
    // clock, so the clock, history fill and pending hits reflect only this 256-sample block.
    processOneBlock (h, slice (track, 0, 256), { true, true, 0 });
    EXPECT_EQ (h.engine.voices.activeCount(), 0);
    EXPECT_EQ (h.engine.sampleClock, 256);
    EXPECT_EQ (h.engine.history.historyFill, 256);
    EXPECT_EQ (h.engine.pendingHits.count(), 0);
}

TEST (Transport, JumpBackResetsTheDetectorButKeepsVoices)
{
    struct Case { int64_t jumpTo; bool resets; };
    // The last block before the jump starts at 19968; a block starting more
    // than 16 samples before that is a jump back.
    for (const auto& c : { Case { 0, true }, Case { 19951, true }, Case { 19952, false } })
    {
        EngineHarness h (48000.0);
        h.publish (makeImpulseSet (1, 1, 48000));
        const auto track = snareTrack (24000, { 4000, 12000 });
        int64_t position = 0;
        // The blocks start at 0, 256, … up to 78 × 256 = 19968, the last start below 20000.
        for (; position < 20000; position += 256)
            processOneBlock (h, slice (track, (int) position, 256), { true, true, position });
        ASSERT_EQ (h.engine.voices.activeCount(), 2);
        const auto clockBefore = h.engine.sampleClock;

        // The clock and voices carry on whatever the position. Only the history shows a reset, by
        // holding just this block's 256 samples instead of a full history.
        processOneBlock (h, slice (track, 0, 256), { true, true, c.jumpTo });
        EXPECT_EQ (h.engine.voices.activeCount(), 2) << c.jumpTo;
        EXPECT_EQ (h.engine.sampleClock, clockBefore + 256) << c.jumpTo;
        if (c.resets)
            EXPECT_EQ (h.engine.history.historyFill, 256) << c.jumpTo;
        else
            EXPECT_EQ (h.engine.history.historyFill, h.engine.getHistoryLength()) << c.jumpTo;
    }
}

TEST (Transport, HitsAlignWithTheHostTimeline)
{
    EngineHarness h (48000.0);
    h.publish (makeImpulseSet (1, 1));
    // playingFromZero gives the harness run a host transport playing from position 0, and the
    // first onset must still land within 4 samples of 9000.
    h.run (snareTrack (48000, { 9000, 30000 }), nullptr, playingFromZero);
    ASSERT_EQ (h.played.size(), 2u);
    EXPECT_NEAR ((double) h.played[0].onsetTime, 9000.0, 4.0);
    for (const auto& hit : h.played)
        EXPECT_EQ (hit.startClock, hit.onsetTime + h.engine.getHistoryLength());
}
