// The pieces the threshold suggestion is built from, on signals and events
// whose answers follow from their construction.
#include "EventInventory.h"
#include "SettingSearch.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vembrik;
using namespace vembrik::render;

namespace
{
    constexpr double rate = 48000.0;

    // A mono buffer of the given length filled from value(i), tagged with the 48 kHz rate.
    DecodedAudio trackOf (int samples, const std::function<float (int)>& value)
    {
        DecodedAudio a { juce::AudioBuffer<float> (1, samples), rate };
        for (int i = 0; i < samples; ++i)
            a.samples.setSample (0, i, value (i));
        return a;
    }

    // Sample i of a unit sine at hz, with the phase counted from sample 0.
    float sine (double hz, int i)   { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate); }

    RenderedHit hitAt (int64_t sample)  { return { sample, 0.5f, 0.5f, 0, 0 }; }

    InventoryEvent eventAt (int64_t sample, float odds)
    {
        InventoryEvent e;
        e.onsetSample = sample;
        e.odds = odds;
        return e;
    }
}

TEST (OnsetEvidence, RiseIsLargeOutOfSilenceAndNoneInASteadySound)
{
    constexpr int onset = 24000;
    const auto burst = trackOf (48000, [] (int i) { return i >= onset ? 0.5f * sine (200.0, i - onset) : 0.0f; });
    const auto steady = trackOf (48000, [] (int i) { return 0.5f * sine (200.0, i); });

    // The burst is silent up to sample 24000 and then a 0.5 sine, so its peak is 20·log10(0.5) ≈
    // −6.02 dB. Measured at that onset, the rise comes out of silence.
    const auto fromSilence = TrackSignal (burst).measure (onset);
    EXPECT_NEAR (fromSilence.peakDb, 20.0f * std::log10 (0.5f), 0.1f);
    EXPECT_GT (fromSilence.riseDb, 60.0f) << "nothing sounded before it";

    const auto inSteady = TrackSignal (steady).measure (onset);
    EXPECT_NEAR (inSteady.riseDb, 0.0f, 0.2f) << "the same sine before and after";
}

TEST (OnsetEvidence, ShapeComparesBalanceNotLoudness)
{
    constexpr int onset = 4800;
    auto burstOf = [] (double hz, float gain)
    {
        // Each burst decays with a time constant of 2400 samples, 50 ms.
        return trackOf (24000, [=] (int i) { return i >= onset ? gain * sine (hz, i - onset) * std::exp (-(float) (i - onset) / 2400.0f) : 0.0f; });
    };
    auto shapeOf = [] (const DecodedAudio& a) { return spectralShape (TrackSignal (a).measure (onset).newEnergy); };

    const auto low = shapeOf (burstOf (100.0, 0.8f));
    // Gain 0.08 against 0.8 is 20 dB softer at the same frequency, so the shape distance must stay
    // under 0.01.
    EXPECT_LT (shapeDistance (low, shapeOf (burstOf (100.0, 0.08f))), 0.01f) << "20 dB softer, the same balance";
    EXPECT_GT (shapeDistance (low, shapeOf (burstOf (3000.0, 0.8f))), 10.0f) << "a kick's body against a snare's wires";
}

TEST (OnsetEvidence, NoiseFloorIsTheQuietStretchesPeak)
{
    // Noise of peak 0.001 (−60 dB) with a loud burst in a fifth of the track.
    juce::Random random (7);
    const auto track = trackOf (48000, [&] (int i) { return (i < 9600 ? 0.5f : 0.001f) * (random.nextFloat() * 2.0f - 1.0f); });
    EXPECT_NEAR (TrackSignal (track).noiseFloorDb(), -60.0f, 1.0f);
}

TEST (EventInventory, HitsOfDifferentPassesWithin3MsAreOneEvent)
{
    const auto track = trackOf (48000, [] (int) { return 0.0f; });
    const TrackSignal signal (track);
    const std::vector<RenderedHit> shallow { hitAt (1000), hitAt (20000) };
    const std::vector<RenderedHit> deep { hitAt (1002), hitAt (20001), hitAt (20000 + 145), hitAt (40000) };
    // Hits from both passes are merged into one inventory over a silent track.
    const EventInventory inventory (signal, { &shallow, &deep });

    std::vector<int64_t> onsets;
    for (const auto& e : inventory.events())
        onsets.push_back (e.onsetSample);
    // 3 ms is 144 samples: 20001 and 20145 are one event, joined through 20001.
    EXPECT_EQ (onsets, (std::vector<int64_t> { 1001, 20001, 40000 }));
    // 1100 is within 144 samples of event 0's onset 1001. 1146 is 145 past it, one sample beyond,
    // so nothing is found.
    EXPECT_EQ (inventory.find (1100), 0);
    EXPECT_EQ (inventory.find (1001 + 145), -1);
}

TEST (SettingSearch, ExpectedQualityCountsOddsAsAListenerWould)
{
    const EventInventory inventory ({ eventAt (1000, 1.0f), eventAt (2000, 0.5f), eventAt (3000, 0.0f) }, rate);
    struct Case
    {
        const char* what;
        std::vector<int64_t> hits;
        double right, falseHits, missed, f1;
    };
    // F1 = 2 · right / (2 · right + false + missed).
    const Case cases[] = {
        { "everything fires", { 1000, 2000, 3000 }, 1.5, 1.5, 0.0, 3.0 / 4.5 },
        { "only the sure stroke", { 1000 }, 1.0, 0.0, 0.5, 2.0 / 2.5 },
        { "nothing", {}, 0.0, 0.0, 1.5, 0.0 },
        { "a hit where no event is, and a second on one event", { 1000, 1010, 9000 }, 1.0, 2.0, 0.5, 2.0 / 4.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<RenderedHit> hits;
        for (auto h : c.hits)
            hits.push_back (hitAt (h));
        const auto q = expectedQuality (hits, inventory);
        EXPECT_DOUBLE_EQ (q.right, c.right);
        EXPECT_DOUBLE_EQ (q.falseHits, c.falseHits);
        EXPECT_DOUBLE_EQ (q.missed, c.missed);
        EXPECT_NEAR (q.f1(), c.f1, 1e-12);
    }
}

TEST (SettingSearch, RetriggerHoldsFromTheLastHitThatCameThrough)
{
    // At 48 kHz 15 ms is 720 samples.
    std::vector<RenderedHit> hits;
    for (auto s : { 0, 500, 720, 1300, 1500, 2300 })
        hits.push_back (hitAt (s));
    std::vector<int64_t> kept;
    // Holds retriggers for 15 ms at 48 kHz, 720 samples, counted from the last kept hit.
    for (const auto& h : holdRetrigger (hits, 15.0f, rate))
        kept.push_back (h.onsetSample);
    // 500 is too close to 0; 720 is exactly 15 ms after it; 1300 is too
    // close to 720 and 1500 is 780 after it; 2300 is 800 after 1500.
    EXPECT_EQ (kept, (std::vector<int64_t> { 0, 720, 1500, 2300 }));
}

TEST (SettingSearch, DroppedEventsAreThoseTheSecondSetNoLongerFires)
{
    const EventInventory inventory ({ eventAt (1000, 1.0f), eventAt (2000, 0.5f), eventAt (3000, 0.0f) }, rate);
    // The first set fires events 0, 1 and 2. The second fires only event 0 (1003), and its hit at
    // 5000 matches no event, so events 1 and 2 are dropped.
    const auto dropped = eventsDropped ({ hitAt (1000), hitAt (2001), hitAt (3000) }, { hitAt (1003), hitAt (5000) }, inventory);
    EXPECT_EQ (dropped, (std::vector<int> { 1, 2 }));
}

TEST (SettingSearch, YourSettingsEventsGetTheBenefitOfTheDoubt)
{
    const EventInventory inventory ({ eventAt (1000, 0.05f), eventAt (2000, 0.9f), eventAt (3000, 0.0f) }, rate);
    // Events 0 and 1 fire, and their odds are raised to at least 0.15; event 2 does not fire.
    const auto judged = withBenefitOfDoubt (inventory, { hitAt (1001), hitAt (2000) }, 0.15f);
    ASSERT_EQ (judged.events().size(), 3u);
    EXPECT_FLOAT_EQ (judged.events()[0].odds, 0.15f) << "fired, raised to the least odds";
    EXPECT_FLOAT_EQ (judged.events()[1].odds, 0.9f) << "fired, already above them";
    EXPECT_FLOAT_EQ (judged.events()[2].odds, 0.0f) << "not fired, unchanged";
}
