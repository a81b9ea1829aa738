#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

// A snare track with varied velocities and quieter kick bleed between the
// strokes, as a close snare microphone hears it.
TEST (HitTrain, EveryHitFiresOnceOnTimeAndBleedStaysSilent)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        const std::vector<float> gains { 0.95f, 0.7f, 0.5f, 0.35f, 0.8f, 0.6f, 0.4f, 0.9f };
        drums::TrackSpec spec;
        spec.sampleRate = rate;
        spec.length = (int64_t) (rate * 3.2);
        spec.noiseLevel = 0.001f;
        spec.hits = drums::evenlySpacedHits (rate, 0.25, 0.35, (int) gains.size(), gains, drums::Drum::snare);
        for (const auto& bleed : drums::evenlySpacedHits (rate, 0.42, 0.35, (int) gains.size(), { 0.06f }, drums::Drum::kick))
            spec.hits.push_back (bleed);

        EngineHarness h (rate);
        h.publish (makeImpulseSet (8, 1));
        h.run (drums::renderTrack (spec));

        ASSERT_EQ (h.played.size(), gains.size()) << rate;
        for (size_t i = 0; i < gains.size(); ++i)
        {
            const auto& hit = h.played[i];
            const auto truth = spec.hits[i].position;
            // the refined onset sits at the rise of the stroke, never on the bleed
            EXPECT_GE (hit.onsetTime, truth - 2) << rate << " hit " << i;
            EXPECT_LE (hit.onsetTime, truth + (int64_t) (0.001 * rate)) << rate << " hit " << i;
            // it plays exactly when the delayed dry signal reaches its onset
            EXPECT_EQ (hit.startClock, hit.onsetTime + h.engine.getHistoryLength()) << rate << " hit " << i;
        }

        // levels keep the order of the strokes' gains
        for (size_t i = 0; i < gains.size(); ++i)
            for (size_t j = 0; j < gains.size(); ++j)
                if (gains[i] > gains[j] + 0.05f)
                    EXPECT_GT (h.played[i].level, h.played[j].level) << rate << " " << i << " vs " << j;
    }
}
