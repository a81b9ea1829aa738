// Two real processors in one process, on one host timeline, linked through
// the process-wide bus.
#include "DrumTrack.h"
#include "EngineHarness.h"
#include "PlayingTransport.h"
#include "ProcessorHarness.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // One burst per track at a known sample; its peak is exactly its gain.
    juce::AudioBuffer<float> burstAt (int64_t position, float gain, int64_t length)
    {
        // The burst goes into a track of `length` samples, so both tracks in a test are the same
        // length and the run loop can walk them side by side.
        drums::TrackSpec spec;
        spec.length = length;
        spec.hits = { { position, gain, drums::Drum::noiseBurst } };
        return drums::renderTrack (spec);
    }

    struct LinkedPair
    {
        // 48000 samples is 187.5 blocks of 256, so the last block of a run is partial: it starts
        // at 47872 and copies only 128 samples.
        static constexpr int blockSize = 256;
        PlayingTransport timeline;
        NewProjectAudioProcessor a, b;   // a: the kick, b: the snare

        // Both processors read the same playhead, so a sample position means the same place on the
        // timeline for the kick and the snare instance.
        LinkedPair()
        {
            for (auto* p : { &a, &b })
            {
                p->setPlayHead (&timeline);
                p->prepareToPlay (48000.0, blockSize);
                p->publishLayerSet (vembrik::testing::makeImpulseSet (1, 1));
            }
        }

        // The plain value is turned into the parameter's 0 to 1 range before the host is notified,
        // so callers pass mode values such as 0 or 1 directly.
        void setParameter (NewProjectAudioProcessor& p, const char* id, float plain)
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        // Only b selects a, so b can be suppressed by a's onsets but a's kick is always played;
        // mode 0 is Hard and 1 is Off.
        void linkBToA (bool hard = true)
        {
            b.setSelectedInstanceLinkIds ({ a.getInstanceLinkId() });
            setParameter (b, "instanceLinkMode", hard ? 0.0f : 1.0f);
        }

        // Both instances process the same blocks of the timeline in lock-step.
        void run (const juce::AudioBuffer<float>& trackA, const juce::AudioBuffer<float>& trackB)
        {
            juce::MidiBuffer midi;
            for (int start = 0; start < trackA.getNumSamples(); start += blockSize)
            {
                // The position is set once per block, before either instance runs, so a and b
                // process the same block of the timeline in turn.
                timeline.position = start;
                for (auto [instance, track] : { std::pair { &a, &trackA }, { &b, &trackB } })
                {
                    // A fresh cleared stereo block each time: the track fills channel 0 and
                    // channel 1 stays silent.
                    juce::AudioBuffer<float> block (2, blockSize);
                    block.clear();
                    block.copyFrom (0, 0, *track, 0, start, std::min (blockSize, track->getNumSamples() - start));
                    instance->processBlock (block, midi);
                    // Played hits are drained after every block into the list of the instance that
                    // produced them, so the lists keep the order of the timeline.
                    auto& played = instance == &a ? playedA : playedB;
                    engineOf (*instance).playedHits.drain ([&played] (const PlayedHit& h) { played.push_back (h); });
                }
            }
        }

        // The flags of b's own event for the onset at `time`, 0 when it has none.
        int32_t flagsOfOwnEvent (NewProjectAudioProcessor& p, int64_t time)
        {
            // An instance without a slot has no ring to search.
            const auto slot = p.getInstanceLinkSlot();
            if (slot < 0)
                return 0;
            // A zero stamp marks an empty record, so only published events are compared by onset
            // time.
            for (const auto& e : getSharedInstanceLinkBus().slots[(size_t) slot].events)
                if (e.stamp.load() != 0 && e.time.load() == time)
                    return e.flags.load();
            return 0;
        }

        std::vector<PlayedHit> playedA, playedB;
    };

    // One second at 48 kHz; the kick sits well inside it, leaving room for snares up to 800
    // samples later.
    constexpr int64_t length = 48000;
    constexpr int64_t kickAt = 20000;
}

TEST (LinkedInstances, BleedCases)
{
    struct Case { const char* what; int64_t snareAfterKick; float snare; bool suppressed; };
    const Case cases[] = {
        { "0.3 within the near limit of a 0.8 onset", 10, 0.3f, true },
        { "0.4 is not below 0.42 × 0.8", 10, 0.4f, false },
        { "300 samples later, 0.5 is below 0.75 × 0.8", 300, 0.5f, true },
        { "800 samples is beyond the 672-sample window", 800, 0.5f, false },
    };

    for (const auto& c : cases)
    {
        // Each case gets a new pair, so no event from an earlier case is left in either ring.
        LinkedPair pair;
        pair.linkBToA();
        const auto snareAt = kickAt + c.snareAfterKick;
        pair.run (burstAt (kickAt, 0.8f, length), burstAt (snareAt, c.snare, length));

        ASSERT_EQ (pair.playedA.size(), 1u) << c.what;
        EXPECT_EQ (pair.playedA[0].onsetTime, kickAt) << c.what;
        EXPECT_EQ (pair.playedB.size(), c.suppressed ? 0u : 1u) << c.what;
        // bit 0: an onset; bits 1 and 2: 2 played, 4 suppressed as bleed
        EXPECT_EQ (pair.flagsOfOwnEvent (pair.b, snareAt), c.suppressed ? 1 | 4 : 1 | 2) << c.what;
        EXPECT_EQ (pair.flagsOfOwnEvent (pair.a, kickAt), 1 | 2) << c.what;
    }
}

TEST (LinkedInstances, OnlyAHardLinkFromTheHearingSideSuppresses)
{
    struct Case { const char* what; void (*setup) (LinkedPair&); };
    const Case cases[] = {
        { "mode Off", [] (LinkedPair& p) { p.linkBToA (false); } },
        { "no linked identifiers", [] (LinkedPair& p) { p.setParameter (p.b, "instanceLinkMode", 0.0f); } },
        { "linked from the other side only", [] (LinkedPair& p) {
              p.a.setSelectedInstanceLinkIds ({ p.b.getInstanceLinkId() });
              p.setParameter (p.a, "instanceLinkMode", 0.0f);
              p.setParameter (p.b, "instanceLinkMode", 0.0f); } },
    };

    for (const auto& c : cases)
    {
        LinkedPair pair;
        // In each setup b has no Hard link to a, so the 0.3 snare 10 samples after the 0.8 kick,
        // which is bleed when linked, is played.
        c.setup (pair);
        pair.run (burstAt (kickAt, 0.8f, length), burstAt (kickAt + 10, 0.3f, length));
        EXPECT_EQ (pair.playedA.size(), 1u) << c.what;
        EXPECT_EQ (pair.playedB.size(), 1u) << c.what;
        EXPECT_NE (pair.flagsOfOwnEvent (pair.a, kickAt) & 1, 0) << "publication does not depend on the mode: " << c.what;
    }
}

TEST (LinkedInstances, EventsFromBeforeAResetAreInvisible)
{
    LinkedPair pair;
    pair.linkBToA();
    juce::AudioBuffer<float> silence (1, length);
    silence.clear();

    // The kick plays alone first; the snare instance then starts its transport
    // (a reset) and hears its hit at the same place on the timeline.
    pair.run (burstAt (kickAt, 0.8f, length), silence);
    ASSERT_EQ (pair.playedA.size(), 1u);

    juce::MidiBuffer midi;
    // Only b is prepared again, so a's kick event from the first pass stays in a's ring but comes
    // before b's reset.
    pair.b.prepareToPlay (48000.0, LinkedPair::blockSize);
    const auto snare = burstAt (kickAt + 10, 0.3f, length);
    // The second pass runs b alone over the same positions: without the reset this snare would
    // match the first bleed case and be suppressed.
    for (int start = 0; start < length; start += LinkedPair::blockSize)
    {
        pair.timeline.position = start;
        juce::AudioBuffer<float> block (2, LinkedPair::blockSize);
        block.clear();
        block.copyFrom (0, 0, snare, 0, start, std::min (LinkedPair::blockSize, (int) length - start));
        pair.b.processBlock (block, midi);
    }
    int played = 0;
    // One played hit shows the pre-reset kick was ignored.
    engineOf (pair.b).playedHits.drain ([&] (const PlayedHit&) { ++played; });
    EXPECT_EQ (played, 1);
}
