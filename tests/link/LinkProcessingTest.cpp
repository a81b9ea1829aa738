#include "link/LinkProcessing.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#if defined (__linux__)
 #include <pthread.h>
 #include <sched.h>
#endif

using namespace vembrik;
using namespace vembrik::linktest;

namespace
{
    constexpr double rate = 48000.0;
    constexpr float hard = 0.0f, off = 1.0f;
    constexpr float windowMs = 14.0f;
    constexpr float quietThreshold = 0.001f;   // 1.3 × 0.001 is below the fixed floor 0.010350784
    constexpr uint32_t blockMs = 5000;

    // At 48 kHz: a 14 ms window is 672 samples, the near limit n(3.5 ms) is
    // 168, the publication hold-off n(1.2 ms) = round (57.6) = 58.
    constexpr int64_t window = 672;
    constexpr int64_t nearLimit = 168;

    constexpr int32_t onset = LinkProcessing::onsetFlag;
    constexpr int32_t played = LinkProcessing::playedFlag;
    constexpr int32_t suppressed = LinkProcessing::suppressedFlag;

    // One plug-in instance as far as linking goes.
    struct Instance
    {
        InstanceLinkIdentity identity;
        LinkProcessing link { identity };

        int slotIndex() const { return identity.getInstanceLinkSlot(); }
        InstanceLinkSlot& slot() const { return identity.getBus().slots[(size_t) slotIndex()]; }
        const LinkEvent& event (int32_t stamp) const { return slot().events[(size_t) ((stamp - 1) % linkEventRingSize)]; }

        void prepare (float mode = hard, float ms = windowMs, float threshold = quietThreshold,
                      double sampleRate = rate, uint32_t milliseconds = blockMs)
        {
            link.prepareBlock (sampleRate, mode, ms, threshold, milliseconds);
        }

        void linkTo (std::initializer_list<const Instance*> others)
        {
            std::vector<uint64_t> ids;
            for (auto* o : others)
                ids.push_back (o->identity.getInstanceLinkId());
            identity.setSelectedInstanceLinkIds (ids);
        }

        // Publishes as soon as the hold-off allows, as the samples pass.
        int32_t publish (int64_t time, float level)
        {
            while (link.linkPublishHoldoff > 0)
                link.advanceSample();

            return link.publishLinkEvent (time, level);
        }
    };

    // B (Hard, linked to A) and A (Off, linked to nobody: its publication
    // must not depend on its own mode).
    struct LinkedPair
    {
        Instance a, b;

        explicit LinkedPair (float threshold = quietThreshold, float ms = windowMs)
        {
            b.linkTo ({ &a });
            a.prepare (off, ms, threshold);
            b.prepare (hard, ms, threshold);
        }

        bool slotsTaken() const { return a.slotIndex() >= 0 && b.slotIndex() >= 0; }
    };

    // Puts the calling thread on the n-th processor it may run on, so that
    // two threads really run side by side; does nothing where that is not
    // available.
    void runOnProcessor (int n)
    {
       #if defined (__linux__)
        cpu_set_t allowed;
        if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
            return;

        for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        {
            if (CPU_ISSET (cpu, &allowed) && n-- == 0)
            {
                cpu_set_t one;
                CPU_ZERO (&one);
                CPU_SET (cpu, &one);
                pthread_setaffinity_np (pthread_self(), sizeof (one), &one);
                return;
            }
        }
       #else
        juce::ignoreUnused (n);
       #endif
    }

    bool isEmpty (const LinkEvent& e)
    {
        return e.stamp.load() == 0 && e.time.load() == -1 && e.level.load() == 0.0f
            && e.publishedMs.load() == 0 && e.sequence.load() == 0 && e.flags.load() == 0;
    }
}

//==============================================================================
TEST (LinkProcessing, BleedVerdictsAt48kHzWithA14msWindow)
{
    struct Case
    {
        const char* what;
        int64_t bAfterA;   // B's onset time minus A's
        float aLevel, bLevel;
        bool bleed;
    };

    const Case cases[] = {
        { "10 after, 0.3 < 0.42 x 0.8", 10, 0.8f, 0.3f, true },
        { "10 after, 0.4 >= 0.42 x 0.8", 10, 0.8f, 0.4f, false },
        { "300 after, 0.5 < 0.75 x 0.8", 300, 0.8f, 0.5f, true },
        { "300 after, 0.61 >= 0.75 x 0.8", 300, 0.8f, 0.61f, false },
        { "800 after, beyond the window", 800, 0.8f, 0.3f, false },
        { "at the same time", 0, 0.8f, 0.3f, true },
        { "at the near limit the near ratio holds", nearLimit, 0.8f, 0.5f, false },
        { "just past the near limit the far ratio holds", nearLimit + 1, 0.8f, 0.5f, true },
        { "at the window's end", window, 0.8f, 0.5f, true },
        { "just past the window's end", window + 1, 0.8f, 0.3f, false },
        { "A later by the near limit", -nearLimit, 0.8f, 0.3f, true },
        { "A later by more than the near limit", -nearLimit - 1, 0.8f, 0.3f, false },
        { "a level above 1 counts as 1", 10, 1.7f, 0.45f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LinkedPair pair;
        ASSERT_TRUE (pair.slotsTaken());
        EXPECT_FALSE (pair.a.link.isLinkActive());
        EXPECT_TRUE (pair.b.link.isLinkActive());

        const int64_t aTime = 1000, bTime = aTime + c.bAfterA;
        EXPECT_NE (pair.a.publish (aTime, c.aLevel), 0);

        const auto bStamp = pair.b.publish (bTime, c.bLevel);
        ASSERT_NE (bStamp, 0);
        const auto bleed = pair.b.link.isBleed (bTime, c.bLevel);
        pair.b.link.markLinkEventOutcome (bStamp, bleed);

        EXPECT_EQ (bleed, c.bleed);
        EXPECT_EQ (pair.b.event (bStamp).flags.load(), onset | (c.bleed ? suppressed : played));
    }
}

TEST (LinkProcessing, NeverSuppressesWithoutAnActiveLinkToTheLouderInstance)
{
    enum class Setup { modeOff, nothingLinked, linkedToAnotherInstance };

    for (auto setup : { Setup::modeOff, Setup::nothingLinked, Setup::linkedToAnotherInstance })
    {
        SCOPED_TRACE ((int) setup);
        Instance a, b, other;
        ASSERT_GE (b.slotIndex(), 0);
        ASSERT_GE (other.slotIndex(), 0);
        a.prepare (off);

        if (setup == Setup::modeOff)                 b.linkTo ({ &a });
        if (setup == Setup::linkedToAnotherInstance) b.linkTo ({ &other });
        b.prepare (setup == Setup::modeOff ? off : hard);

        EXPECT_EQ (b.link.isLinkActive(), setup == Setup::linkedToAnotherInstance);
        ASSERT_NE (a.publish (1000, 1.0f), 0);
        EXPECT_FALSE (b.link.isBleed (1000, 0.0f));

        // The same hit with B linked to A in Hard mode is bleed.
        b.linkTo ({ &a });
        b.prepare (hard);
        EXPECT_TRUE (b.link.isBleed (1000, 0.0f));
    }
}

TEST (LinkProcessing, OnsetsBelowTheBleedFloorNeverSuppress)
{
    struct Case
    {
        float threshold, aLevel;
        bool bleed;
    };

    // The floor is max (1.3 × threshold, 0.010350784); B's hit is silent.
    const Case cases[] = {
        { 0.1f, 0.129f, false },
        { 0.1f, 1.3f * 0.1f, true },
        { 0.1f, 0.131f, true },
        { 0.001f, 0.0103f, false },
        { 0.001f, 0.0104f, true },
        { 0.0f, 0.0103f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.threshold << " " << c.aLevel);
        LinkedPair pair (c.threshold);
        ASSERT_TRUE (pair.slotsTaken());
        ASSERT_NE (pair.a.publish (1000, c.aLevel), 0);
        EXPECT_EQ (pair.b.link.isBleed (1005, 0.0f), c.bleed);
    }
}

TEST (LinkProcessing, TheLoudestLinkedOnsetDecidesAndTheNearestAmongEquals)
{
    struct Event
    {
        int64_t beforeB;
        float level;
    };

    struct Case
    {
        const char* what;
        std::vector<Event> events;   // in publication order
        float bLevel;
        bool bleed;
    };

    // Nearest alone: 0.6 ≥ 0.42 × 0.5. Loudest: 0.6 < 0.75 × 0.9.
    // Equal levels: nearest 0.5 ≥ 0.42 × 0.8; the far one alone would give 0.5 < 0.75 × 0.8.
    const Case cases[] = {
        { "loud far after quiet near", { { 10, 0.5f }, { 300, 0.9f } }, 0.6f, true },
        { "quiet near after loud far", { { 300, 0.9f }, { 10, 0.5f } }, 0.6f, true },
        { "equal levels, near published last", { { 300, 0.8f }, { 10, 0.8f } }, 0.5f, false },
        { "equal levels, near published first", { { 10, 0.8f }, { 300, 0.8f } }, 0.5f, false },
    };

    const int64_t bTime = 5000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LinkedPair pair;
        ASSERT_TRUE (pair.slotsTaken());

        for (const auto& e : c.events)
            ASSERT_NE (pair.a.publish (bTime - e.beforeB, e.level), 0);

        EXPECT_EQ (pair.b.link.isBleed (bTime, c.bLevel), c.bleed);
    }

    // Several linked instances: the louder one's onset counts.
    Instance quiet, loud, b;
    ASSERT_GE (b.slotIndex(), 0);
    b.linkTo ({ &quiet, &loud });
    b.prepare();
    quiet.prepare (off);
    loud.prepare (off);
    ASSERT_NE (quiet.publish (bTime, 0.1f), 0);
    EXPECT_FALSE (b.link.isBleed (bTime, 0.3f));
    ASSERT_NE (loud.publish (bTime, 0.9f), 0);
    EXPECT_TRUE (b.link.isBleed (bTime, 0.3f));
}

TEST (LinkProcessing, WindowAndNearLimitFollowRateAndSetting)
{
    struct Case
    {
        double sampleRate;
        float ms;
        int64_t window, nearLimit;
    };

    // W = max (1, round (rate × ms / 1000)), ms limited to 2…40;
    // D = min (round (0.0035 × rate), W); halves round to even.
    const Case cases[] = {
        { 48000.0, 14.0f, 672, 168 },
        { 48000.0, 1.0f, 96, 96 },          // limited to 2 ms
        { 48000.0, 100.0f, 1920, 168 },     // limited to 40 ms
        { 48000.0, std::numeric_limits<float>::quiet_NaN(), 96, 96 },
        { 1000.0, 2.5f, 2, 2 },             // 2.5 → 2; n(3.5 ms) = 3.5 → 4
        { 3000.0, 2.5f, 8, 8 },             // 7.5 → 8; n(3.5 ms) = 10.5 → 10
        { 3000.0, 14.0f, 42, 10 },
        { 5000.0, 14.0f, 70, 18 },          // n(3.5 ms) = 17.5 → 18
    };

    const int64_t aTime = 100000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.ms << " ms");
        Instance a, b;
        ASSERT_GE (b.slotIndex(), 0);
        b.linkTo ({ &a });
        a.prepare (off, c.ms, quietThreshold, c.sampleRate);
        b.prepare (hard, c.ms, quietThreshold, c.sampleRate);
        ASSERT_NE (a.publish (aTime, 0.8f), 0);

        // 0.3 is bleed of 0.8 at any distance inside the window.
        EXPECT_TRUE (b.link.isBleed (aTime + c.window, 0.3f));
        EXPECT_FALSE (b.link.isBleed (aTime + c.window + 1, 0.3f));
        EXPECT_TRUE (b.link.isBleed (aTime - c.nearLimit, 0.3f));
        EXPECT_FALSE (b.link.isBleed (aTime - c.nearLimit - 1, 0.3f));

        // 0.5 is bleed of 0.8 only beyond the near limit.
        EXPECT_FALSE (b.link.isBleed (aTime + c.nearLimit, 0.5f));
        EXPECT_EQ (b.link.isBleed (aTime + c.nearLimit + 1, 0.5f), c.nearLimit < c.window);
    }
}

TEST (LinkProcessing, PublicationHoldOffIsOnePointTwoMilliseconds)
{
    const std::pair<double, int> cases[] = {
        { 48000.0, 58 },     // 57.6
        { 44100.0, 53 },     // 52.92
        { 96000.0, 115 },    // 115.2
        { 192000.0, 230 },   // 230.4
        { 500.0, 1 },        // 0.6, but at least one sample
    };

    for (const auto& [sampleRate, holdoff] : cases)
    {
        SCOPED_TRACE (sampleRate);
        Instance a;
        ASSERT_GE (a.slotIndex(), 0);
        a.prepare (off, windowMs, quietThreshold, sampleRate);

        EXPECT_EQ (a.link.publishLinkEvent (100, 0.5f), 1);
        EXPECT_EQ (a.link.linkPublishHoldoff, holdoff);

        for (int i = 0; i < holdoff - 1; ++i)
            a.link.advanceSample();

        EXPECT_EQ (a.link.publishLinkEvent (200, 0.5f), 0);
        EXPECT_EQ (a.slot().eventCount.load(), 1);

        a.link.advanceSample();
        EXPECT_EQ (a.link.publishLinkEvent (300, 0.5f), 2);

        // Preparation and a link reset both allow the next publication at once.
        a.link.prepare();
        EXPECT_EQ (a.link.publishLinkEvent (400, 0.5f), 3);
        a.link.resetLink();
        EXPECT_EQ (a.link.publishLinkEvent (500, 0.5f), 1);
    }
}

TEST (LinkProcessing, PublishedRecordCarriesTheHit)
{
    Instance a;
    ASSERT_GE (a.slotIndex(), 0);
    a.prepare (off, windowMs, quietThreshold, rate, 12345);

    const auto sequenceBefore = a.identity.getBus().eventSequence.load();
    const auto stamp = a.publish (777, 0.6f);
    ASSERT_EQ (stamp, 1);

    const auto& e = a.event (stamp);
    EXPECT_EQ (e.stamp.load(), stamp);
    EXPECT_EQ (e.time.load(), 777);
    EXPECT_EQ (e.level.load(), 0.6f);
    EXPECT_EQ (e.publishedMs.load(), 12345u);
    EXPECT_EQ (e.sequence.load(), sequenceBefore + 1);
    EXPECT_EQ (e.flags.load(), onset);
    EXPECT_EQ (a.slot().lastEventTime.load(), 777);
    EXPECT_EQ (a.slot().lastEventLevel.load(), 0.6f);
    EXPECT_EQ (a.slot().lastEventMs.load(), 12345u);
    EXPECT_EQ (a.slot().eventCount.load(), 1);

    // A negative level is published as 0.
    const auto second = a.publish (900, -0.5f);
    EXPECT_EQ (a.event (second).level.load(), 0.0f);
    EXPECT_EQ (a.event (second).sequence.load(), sequenceBefore + 2);
}

TEST (LinkProcessing, HitPublishedWhileTheMillisecondCounterReadsZeroStillCounts)
{
    LinkedPair pair;
    ASSERT_TRUE (pair.slotsTaken());
    pair.a.prepare (off, windowMs, quietThreshold, rate, 0);

    const auto stamp = pair.a.publish (1000, 0.8f);
    EXPECT_NE (pair.a.event (stamp).publishedMs.load(), 0u);
    EXPECT_TRUE (pair.b.link.isBleed (1010, 0.3f));
}

TEST (LinkProcessing, LevelUpdateAndOutcomeReachOnlyTheirOwnRecord)
{
    LinkedPair pair;
    ASSERT_TRUE (pair.slotsTaken());
    auto& a = pair.a;

    const auto stamp = a.publish (1000, 0.2f);
    a.link.updateLinkEventLevel (stamp, 0.1f);         // never lowered
    EXPECT_EQ (a.event (stamp).level.load(), 0.2f);
    EXPECT_FALSE (pair.b.link.isBleed (1000, 0.3f));

    a.link.updateLinkEventLevel (stamp, 5.0f);         // raised, at most to 1
    EXPECT_EQ (a.event (stamp).level.load(), 1.0f);
    EXPECT_TRUE (pair.b.link.isBleed (1000, 0.3f));

    // The last verdict replaces an earlier one and keeps the onset bit.
    a.link.markLinkEventOutcome (stamp, true);
    a.link.markLinkEventOutcome (stamp, false);
    EXPECT_EQ (a.event (stamp).flags.load(), onset | played);

    // Stamp 0 stands for "not published" and changes nothing.
    a.link.updateLinkEventLevel (0, 0.1f);
    a.link.markLinkEventOutcome (0, true);
    EXPECT_EQ (a.event (stamp).level.load(), 1.0f);
    EXPECT_EQ (a.event (stamp).flags.load(), onset | played);
}

TEST (LinkProcessing, StampsWrapAroundTheRingOfThirtyTwo)
{
    LinkedPair pair;
    ASSERT_TRUE (pair.slotsTaken());
    auto& a = pair.a;

    // One loud onset, then quiet ones at the same time: B's 0.3 is bleed
    // only while the loud one is still in A's ring.
    EXPECT_EQ (a.publish (1000, 0.9f), 1);
    for (int32_t expected = 2; expected <= linkEventRingSize; ++expected)
        EXPECT_EQ (a.publish (1000, 0.05f), expected);

    EXPECT_TRUE (pair.b.link.isBleed (1000, 0.3f));

    EXPECT_EQ (a.publish (1000, 0.05f), linkEventRingSize + 1);
    EXPECT_EQ (a.slot().eventCount.load(), linkEventRingSize + 1);
    EXPECT_EQ (a.slot().events[0].stamp.load(), linkEventRingSize + 1);
    EXPECT_FALSE (pair.b.link.isBleed (1000, 0.3f));

    // The overwritten stamp no longer reaches its old place in the ring.
    a.link.updateLinkEventLevel (1, 1.0f);
    a.link.markLinkEventOutcome (1, true);
    EXPECT_EQ (a.slot().events[0].level.load(), 0.05f);
    EXPECT_EQ (a.slot().events[0].flags.load(), onset);
    EXPECT_FALSE (pair.b.link.isBleed (1000, 0.3f));

    a.link.updateLinkEventLevel (linkEventRingSize + 1, 0.9f);
    EXPECT_TRUE (pair.b.link.isBleed (1000, 0.3f));
}

TEST (LinkProcessing, EventCountStartsOverInsteadOfOverflowing)
{
    LinkedPair pair;
    ASSERT_TRUE (pair.slotsTaken());

    // As after 2^31 - 1 published hits.
    pair.a.slot().eventCount.store (std::numeric_limits<int32_t>::max());
    EXPECT_EQ (pair.a.publish (1000, 0.8f), 1);
    EXPECT_EQ (pair.a.slot().eventCount.load(), 1);
    EXPECT_TRUE (pair.b.link.isBleed (1000, 0.3f));
}

TEST (LinkProcessing, LinkResetHidesOlderEventsAndEmptiesTheOwnRing)
{
    LinkedPair pair;
    ASSERT_TRUE (pair.slotsTaken());
    auto& a = pair.a;
    auto& b = pair.b;

    ASSERT_NE (a.publish (1000, 0.9f), 0);
    for (int i = 0; i < 3; ++i)
        b.link.markLinkEventOutcome (b.publish (1000 + i * 100, 0.3f), false);
    EXPECT_TRUE (b.link.isBleed (1000, 0.3f));

    b.link.resetLink();
    EXPECT_EQ (b.link.linkSequenceFloor, b.identity.getBus().eventSequence.load());
    EXPECT_EQ (b.link.linkPublishHoldoff, 0);
    for (const auto& e : b.slot().events)
        EXPECT_TRUE (isEmpty (e));
    EXPECT_EQ (b.slot().eventCount.load(), 0);
    EXPECT_EQ (b.slot().lastEventTime.load(), -1);
    EXPECT_EQ (b.slot().lastEventLevel.load(), 0.0f);
    EXPECT_EQ (b.slot().lastEventMs.load(), 0u);

    // A's loud onset is still in A's ring, but from before B's reset.
    EXPECT_FALSE (b.link.isBleed (1000, 0.3f));

    // A quiet onset after the reset does not bring the older loud one back.
    ASSERT_NE (a.publish (1000, 0.05f), 0);
    EXPECT_FALSE (b.link.isBleed (1000, 0.3f));
    ASSERT_NE (a.publish (1000, 0.9f), 0);
    EXPECT_TRUE (b.link.isBleed (1000, 0.3f));

    // A's own reset withdraws its events from everyone.
    a.link.resetLink();
    for (const auto& e : a.slot().events)
        EXPECT_TRUE (isEmpty (e));
    EXPECT_FALSE (b.link.isBleed (1000, 0.3f));
    EXPECT_EQ (a.publish (1000, 0.9f), 1);
    EXPECT_TRUE (b.link.isBleed (1000, 0.3f));
}

TEST (LinkProcessing, OwnEventsNeverCountEvenUnderALinkedId)
{
    // A selection that names an identifier no instance holds any more (it
    // differs from a's, which was live when it was chosen), and which a then
    // takes over from a restored state.
    Instance a;
    ASSERT_GE (a.slotIndex(), 0);
    const auto freeId = InstanceLinkIdentity().getInstanceLinkId();
    a.identity.setSelectedInstanceLinkIds ({ freeId });
    ASSERT_FALSE (a.identity.adoptRestoredInstanceLinkId (freeId, {}).choseNewId);
    ASSERT_EQ (a.slot().id.load(), freeId);
    a.prepare (hard);
    ASSERT_TRUE (a.link.isLinkActive());

    ASSERT_NE (a.publish (1000, 1.0f), 0);
    EXPECT_FALSE (a.link.isBleed (1000, 0.0f));
}

TEST (LinkProcessing, InstanceWithoutASlotNeitherPublishesNorSuppresses)
{
    auto all = fillTheBus<Instance> ([] (const Instance& i) { return i.slotIndex(); });
    ASSERT_GE (all.size(), 2u);
    auto& extra = *all.back();
    auto& a = *all.front();
    ASSERT_EQ (extra.slotIndex(), -1);
    ASSERT_GE (a.slotIndex(), 0);

    extra.linkTo ({ &a });
    extra.prepare (hard);
    a.prepare (off);
    EXPECT_FALSE (extra.link.isLinkActive());

    EXPECT_EQ (extra.link.publishLinkEvent (1000, 0.8f), 0);
    ASSERT_NE (a.publish (1000, 1.0f), 0);
    EXPECT_FALSE (extra.link.isBleed (1000, 0.0f));
}

// A publishes three kinds of onsets relative to B's hit of 0.3: near at 0.7
// (0.3 >= 0.42 x 0.7), far at 0.35 (0.3 >= 0.75 x 0.35) and loud ones much
// later, which B passes over. No whole record makes the hit bleed, but the
// time of a near or far one with the level of a later kind would, so a
// record read half old, half new shows as a bleed verdict. A resets now and
// then, so stamps also come back after a reset.
TEST (LinkProcessingThreads, ConcurrentPublicationNeverYieldsATornRecord)
{
    // Torn reads are by far likeliest where a record's fields lie on two
    // cache lines (of 64 bytes), so A is, where possible, an instance whose
    // ring has such records; slots alternate between rings that have them
    // and rings that have none.
    const auto crossesCacheLines = [] (const InstanceLinkSlot& s)
    {
        return std::any_of (s.events.begin(), s.events.end(), [] (const LinkEvent& e)
        {
            return (uintptr_t) &e.time / 64 != (uintptr_t) &e.stamp / 64;
        });
    };

    std::vector<std::unique_ptr<Instance>> candidates;
    while (candidates.empty() || (candidates.size() < 4 && ! crossesCacheLines (candidates.back()->slot())))
    {
        candidates.push_back (std::make_unique<Instance>());
        ASSERT_GE (candidates.back()->slotIndex(), 0);
    }

    auto& a = *candidates.back();
    Instance b;
    ASSERT_GE (b.slotIndex(), 0);
    b.linkTo ({ &a });

    // At 1 kHz the publication hold-off is one sample, so A rewrites its
    // records as fast as it can; the window is 14 samples, the near limit 4.
    a.prepare (off, windowMs, quietThreshold, 1000.0);
    b.prepare (hard, windowMs, quietThreshold, 1000.0);

    const int64_t bTime = 1000000;
    const float bLevel = 0.3f;
    struct Kind { int64_t time; float level; };
    const Kind kinds[] = { { bTime, 0.7f }, { bTime - 10, 0.35f }, { bTime + 100000, 1.0f } };

    std::atomic<bool> stop { false };
    std::atomic<uint32_t> publications { 0 };

    std::thread publisher ([&]
    {
        runOnProcessor (0);
        int sinceReset = 0, resets = 0;

        for (uint32_t k = 0; ! stop.load (std::memory_order_relaxed); ++k)
        {
            // Three kinds against a ring of 32: each entry cycles through all of them.
            const auto& kind = kinds[k % 3];
            a.publish (kind.time, kind.level);
            publications.store (k + 1, std::memory_order_relaxed);

            // Now past the end of the ring, now back to the same few stamps.
            if (++sinceReset == (resets % 4 == 0 ? 40 : 7))
            {
                a.link.resetLink();
                sinceReset = 0;
                ++resets;
            }
        }
    });

    while (publications.load (std::memory_order_relaxed) < 64)
        std::this_thread::yield();

    const auto publishedBefore = publications.load();
    int tornVerdicts = 0, wholeRecordsSeen = 0;

    std::thread reader ([&]
    {
        runOnProcessor (1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);

        while (std::chrono::steady_clock::now() < until)
        {
            for (int i = 0; i < 1000; ++i)
            {
                // A silent hit is bleed of any whole near or far record.
                if (b.link.isBleed (bTime, 0.0f))
                    ++wholeRecordsSeen;

                if (b.link.isBleed (bTime, bLevel))
                    ++tornVerdicts;
            }
        }
    });

    reader.join();
    const auto publishedWhileReading = publications.load() - publishedBefore;
    stop = true;
    publisher.join();

    EXPECT_EQ (tornVerdicts, 0);
    EXPECT_GT (wholeRecordsSeen, 0);
    EXPECT_GT (publishedWhileReading, 0u);
}
