/*
 * Tests the transient detector in two ways. Most cases render drum tracks, run them through a
 * fresh EngineHarness, and count and time the hits it plays. The gate cases instead drive one
 * detector directly with gateSample and read its gate state after each sample. Cases cover onset
 * timing across drums and rates, the gate's open hold and closing rates, retrigger rejection of a
 * flam, the thresholds that detail and sensitivity set, and what a sidechain key does and does not
 * change. Because each playedFor call builds its own harness, no detector state carries from one
 * run to the next.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Members initialise in declaration order, so tuning and constants exist before detector is
    // built from them.
    struct DetectorRig
    {
        DetectorTuning tuning;
        ProcessingTimeConstants constants;
        TransientDetector detector { constants, tuning };

        explicit DetectorRig (double rate)
        {
            // The constants are computed for the requested rate in the constructor body. The
            // preparation reset and a prepareBlock with a default first argument then ready the
            // detector for gateSample calls.
            constants = ProcessingTimeConstants::compute (rate, tuning);
            detector.reset (TransientDetector::Reset::preparation);
            detector.prepareBlock ({}, rate);
        }
    };

    // Publishes a one-column impulse set, applies configure after publishing and before the run,
    // and passes sidechain to run as given (null for none). Because configure is a plain function
    // pointer, only lambdas without captures convert to it.
    std::vector<PlayedHit> playedFor (const drums::TrackSpec& spec, void (*configure) (EngineHarness&) = nullptr,
                                      const juce::AudioBuffer<float>* sidechain = nullptr)
    {
        EngineHarness h (spec.sampleRate);
        h.publish (makeImpulseSet (1, 1));
        if (configure != nullptr)
            configure (h);
        h.run (drums::renderTrack (spec), sidechain);
        return h.played;
    }
}

// One hit at 0.3 s in a one-second track must give exactly one played hit within 4 samples of its
// rendered position, for each of four drum kinds at each of three rates.
TEST (TransientDetector, OneIsolatedHitGivesOneCandidateAtTheStartOfItsRise)
{
    for (auto drum : { drums::Drum::snare, drums::Drum::kick, drums::Drum::tom, drums::Drum::noiseBurst })
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            drums::TrackSpec spec;
            spec.sampleRate = rate;
            spec.length = (int64_t) rate;
            spec.hits = { { (int64_t) (0.3 * rate), 0.8f, drum } };
            const auto played = playedFor (spec);
            ASSERT_EQ (played.size(), 1u) << "drum " << (int) drum << " at " << rate;
            EXPECT_NEAR ((double) played[0].onsetTime, (double) spec.hits[0].position, 4.0) << "drum " << (int) drum << " at " << rate;
        }
}

TEST (TransientDetector, GateStaysOpenThenReaches60DbWithinTheClosingTime)
{
    const double rate = 48000.0;
    DetectorRig rig (rate);
    auto& d = rig.detector;
    // 0.0135 s at 48000 Hz is 648 samples.
    const auto openSamples = sampleCount (0.0135, rate);    // 648
    const auto closingSamples = sampleCount (0.0075, rate); // 360: 60 dB at 8 dB per ms

    d.gateSample (0.5f);
    ASSERT_EQ (d.gate.gateState, TransientDetector::GateState::open);

    // openFor starts at 1 to count the sample that opened the gate, so a hold of 648 samples ends
    // with 649.
    int openFor = 1;
    while (d.gate.gateState == TransientDetector::GateState::open)
    {
        EXPECT_EQ (d.gate.gateAttenuationDb, 0.0f);
        d.gateSample (0.5f);
        ++openFor;
    }
    EXPECT_EQ (openFor, openSamples + 1);

    int closingFor = 1;
    // The bound of ten closing times stops the loop if attenuation never reaches 60 dB, so the
    // test fails instead of hanging.
    while (d.gate.gateAttenuationDb < 59.99f && closingFor < 10 * closingSamples)
    {
        d.gateSample (0.5f);
        ++closingFor;
    }
    // The count may land one sample either side of the 360-sample closing time.
    EXPECT_LE (closingFor, closingSamples + 1);
    EXPECT_GE (closingFor, closingSamples - 1);
}

TEST (TransientDetector, BelowTheFloorTheGateCloses12DbPerMillisecond)
{
    const double rate = 48000.0;
    DetectorRig rig (rate);
    auto& d = rig.detector;
    // Forcing the closing state skips the open hold, so attenuation starts rising on the first
    // silent sample.
    d.gate.gateState = TransientDetector::GateState::closing;

    // 60 dB at 12 dB per ms takes 5 ms, which is 240 samples at 48 kHz. Attenuation must stay
    // below 60 dB for the first 239 samples and reach exactly 60 on the 240th.
    const auto fiveMs = sampleCount (0.005, rate);
    for (int i = 1; i < fiveMs; ++i)
    {
        d.gateSample (0.0f);
        ASSERT_LT (d.gate.gateAttenuationDb, 60.0f) << i;
    }
    d.gateSample (0.0f);
    EXPECT_EQ (d.gate.gateAttenuationDb, 60.0f);

    for (int i = 0; i < fiveMs; ++i)
        d.gateSample (0.0f);
    // A linear gain of 0.001 is 60 dB down, 10^(−60/20), so after another 5 ms of silence the gain
    // has settled at the floor.
    EXPECT_NEAR (d.gate.gateGain, 0.001f, 1.0e-5f);
}

TEST (TransientDetector, RetriggerTimeRejectsOrAcceptsASecondOnset)
{
    struct Case { float retriggerMs; double secondAfterMs; size_t expected; };
    // Each case gives the retrigger time, the delay of the second stroke and the expected count.
    // The second stroke plays only when its delay exceeds the retrigger time: 10 ms against 8
    // plays both, while 10 ms against 15 plays one.
    for (const auto& c : { Case { 8.0f, 10.0, 2 }, Case { 15.0f, 10.0, 1 }, Case { 15.0f, 20.0, 2 }, Case { 30.0f, 20.0, 1 } })
    {
        drums::TrackSpec spec;
        spec.length = 24000;
        // A quiet grace note, then the loud stroke of a flam.
        spec.hits = { { 9600, 0.15f, drums::Drum::noiseBurst },
                      { 9600 + (int64_t) std::lround (c.secondAfterMs * 48.0), 0.9f, drums::Drum::noiseBurst } };
        // The value lives in a static because the configure lambda may not capture, and it is
        // reassigned before each case's run.
        static float retrigger;
        retrigger = c.retriggerMs;
        const auto played = playedFor (spec, [] (EngineHarness& h) { h.parameters[ParameterIndex::retrigger] = retrigger; });
        EXPECT_EQ (played.size(), c.expected) << c.retriggerMs << " ms, second hit " << c.secondAfterMs << " ms later";
    }
}

TEST (TransientDetector, DetailAndSensitivitySetTheThresholds)
{
    struct Case { float detail; float sensitivity; float threshold; float factor; };
    // Each row gives the expected threshold and strength factor. At the defaults, for example, the
    // effective threshold is 0.112202 × 1.079830, about 0.1212; the product is capped at 1.
    const Case cases[] = {
        { 0.0f, 0.8f, 0.375837f, 1.0f },       // −8.5 dB, highest sensitivity
        { 0.0f, 0.0f, 0.375837f, 1.517140f },  // lowest sensitivity: half again
        { 0.5f, 0.4f, 0.112202f, 1.079830f },  // the defaults
        { 1.0f, 0.0f, 0.005012f, 1.517140f },  // −46 dB
    };

    for (const auto& c : cases)
    {
        EngineHarness h (48000.0);
        h.parameters[ParameterIndex::detail] = c.detail;
        h.parameters[ParameterIndex::sensitivity] = c.sensitivity;
        // A single 64-sample silent block is enough for the engine to compute its block values for
        // the set parameters, and no hit fires.
        juce::AudioBuffer<float> silence (1, 64);
        silence.clear();
        h.run (silence);
        const auto& v = h.engine.detector.blockValues();
        EXPECT_NEAR (v.thresholdLevel, c.threshold, 1.0e-5f) << c.detail << " " << c.sensitivity;
        EXPECT_NEAR (v.strengthFactor, c.factor, 1.0e-5f) << c.detail << " " << c.sensitivity;
        EXPECT_NEAR (v.effectiveThreshold, std::min (c.threshold * c.factor, 1.0f), 1.0e-5f);
    }
}

TEST (TransientDetector, HitsBelowTheThresholdNeverFireHoweverSharp)
{
    drums::TrackSpec spec;
    spec.length = 48000 * 2;
    spec.hits = drums::evenlySpacedHits (48000.0, 0.2, 0.3, 6, { 0.35f }, drums::Drum::noiseBurst);

    // At the lowest detail (threshold about 0.376) these sharp but quiet bursts
    // (strength about 0.25) stay silent…
    const auto atLowestDetail = playedFor (spec, [] (EngineHarness& h) { h.parameters[ParameterIndex::detail] = 0.0f; });
    EXPECT_TRUE (atLowestDetail.empty());

    // …while the default detail hears every one, and loud bursts pass the lowest detail.
    EXPECT_EQ (playedFor (spec).size(), 6u);
    // Raising every burst to 0.95 and rerunning at detail 0 shows that the earlier silence came
    // from the threshold, not from the bursts' shape.
    for (auto& hit : spec.hits)
        hit.gain = 0.95f;
    EXPECT_EQ (playedFor (spec, [] (EngineHarness& h) { h.parameters[ParameterIndex::detail] = 0.0f; }).size(), 6u);
}

TEST (TransientDetector, LowestSensitivityAsksForMoreStrength)
{
    drums::TrackSpec spec;
    spec.length = 48000 * 3;
    // At detail 0.3 the threshold is 0.1995, and 0.303 at the lowest
    // sensitivity; the medium hits' strength (about 0.25) lies between.
    spec.hits = drums::evenlySpacedHits (48000.0, 0.2, 0.25, 10, { 0.9f, 0.32f }, drums::Drum::snare);

    const auto highest = playedFor (spec, [] (EngineHarness& h) { h.parameters[ParameterIndex::detail] = 0.3f; h.parameters[ParameterIndex::sensitivity] = 0.8f; });
    const auto lowest = playedFor (spec, [] (EngineHarness& h) { h.parameters[ParameterIndex::detail] = 0.3f; h.parameters[ParameterIndex::sensitivity] = 0.0f; });
    EXPECT_EQ (highest.size(), 10u);
    EXPECT_EQ (lowest.size(), 5u) << "only the loud hits pass the raised strength";
    // The five hits kept are the loud ones, so each level is above 0.5.
    for (const auto& hit : lowest)
        EXPECT_GT (hit.level, 0.5f);
}

TEST (TransientDetector, SidechainKeyChangesNoCandidate)
{
    drums::TrackSpec spec;
    spec.length = 48000 * 2;
    spec.hits = drums::evenlySpacedHits (48000.0, 0.2, 0.3, 5, { 0.9f, 0.5f, 0.25f }, drums::Drum::snare);

    // The key is a noisy kick pattern on a different grid, copied to both channels of a stereo
    // buffer.
    drums::TrackSpec keySpec = spec;
    keySpec.hits = drums::evenlySpacedHits (48000.0, 0.1, 0.15, 10, { 0.9f }, drums::Drum::kick);
    keySpec.noiseLevel = 0.2f;
    auto key = drums::renderTrack (keySpec);
    juce::AudioBuffer<float> stereoKey (2, key.getNumSamples());
    stereoKey.copyFrom (0, 0, key, 0, 0, key.getNumSamples());
    stereoKey.copyFrom (1, 0, key, 0, 0, key.getNumSamples());

    const auto plain = playedFor (spec);
    const auto keyed = playedFor (spec, [] (EngineHarness& h) { h.parameters[ParameterIndex::sidechainGate] = 1.0f; }, &stereoKey);
    ASSERT_EQ (plain.size(), 5u);
    // With the key gate engaged, onset times and levels must equal the unkeyed run exactly.
    ASSERT_EQ (keyed.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
    {
        EXPECT_EQ (keyed[i].onsetTime, plain[i].onsetTime);
        EXPECT_EQ (keyed[i].level, plain[i].level);
    }
}

TEST (TransientDetector, EngagedKeyMutesTheKeyWeightedLevel)
{
    drums::TrackSpec spec;
    spec.length = 48000;
    spec.hits = drums::evenlySpacedHits (48000.0, 0.1, 0.2, 4, { 0.9f }, drums::Drum::snare);
    const auto track = drums::renderTrack (spec);
    juce::AudioBuffer<float> key (1, spec.length);
    for (int i = 0; i < key.getNumSamples(); ++i)
        key.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));   // about 380 Hz, well above the key threshold

    for (float gate : { 0.0f, 1.0f })
    {
        EngineHarness h (48000.0);
        h.parameters[ParameterIndex::sidechainGate] = gate;
        float loudest = 0.0f;
        // 48000 is 750 blocks of 64, so every copy stays within the track and key buffers. Running
        // block by block lets keyLevelFast be read between blocks.
        for (int start = 0; start < spec.length; start += 64)
        {
            juce::AudioBuffer<float> main (1, 64), side (1, 64);
            main.copyFrom (0, 0, track, 0, start, 64);
            side.copyFrom (0, 0, key, 0, start, 64);
            h.run (main, &side);
            if (start > 4800)   // after the key has engaged
                loudest = std::max (loudest, h.engine.detector.scores.keyLevelFast);
        }
        // With the gate engaged, the key-weighted level after 4800 samples is exactly 0; with it
        // off, the sine key keeps that level above 0.3.
        if (gate == 1.0f)
            EXPECT_EQ (loudest, 0.0f);
        else
            EXPECT_GT (loudest, 0.3f);
    }
}
