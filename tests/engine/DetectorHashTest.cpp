// The detector's every value over long synthesized tracks, pinned by a hash.
//
// The stored hashes pin what the current code computes; they are not derived
// from first principles. Restructuring the detector for speed must leave them
// unchanged, bit for bit, on both instruction paths. Change them only with a change that is meant to
// alter what the engine computes, and say so in its commit.
//
// Per block the hash takes the output samples, the block's slots of the four
// history rings (gated peak, score, novelty, novelty rise: every sample's
// value), the detector's state (gate, key, bands, scores, event, emission,
// candidates), the waiting hits, the played hits and the analysis records.
// The blocks vary from 1 to 1000 samples, with long runs of single samples,
// so the block-end state is seen after every sample for part of each track.
#include "EngineHarness.h"
#include "Fnv1aHash.h"
#include "engine/WideInstructions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    struct TrackCase
    {
        const char* name;
        double rate;
        int mainChannels;
        bool sidechain;         // a stereo key, with `sidechainGate` up
        bool hostTransport;     // positions from the host, with a loop back and a restart
        const char* expected;           // GCC's build
        const char* expectedWithClang;  // clang's build (the sanitizer runs)
        double restSeconds = 0.0;   // digital silence put in at 4 s, long enough for every follower to reach 0
    };

    int64_t at (double seconds, double rate) { return (int64_t) (seconds * rate); }

    // About ten seconds: silence, single hits of every drum, a crescendo roll,
    // a flam and a buzz roll, digital silence, non-finite samples inside a
    // hit, hits under filter and threshold automation, and a noisy tail.
    juce::AudioBuffer<float> longTrack (double rate, int channels)
    {
        using drums::Drum;
        drums::TrackSpec spec;
        spec.sampleRate = rate;
        spec.length = at (10.0, rate);
        spec.noiseLevel = 0.002f;

        const Drum kinds[] = { Drum::snare, Drum::kick, Drum::tom, Drum::noiseBurst, Drum::click, Drum::snare };
        const float gains[] = { 0.9f, 0.7f, 0.5f, 0.3f, 1.0f, 0.05f };
        for (int i = 0; i < 6; ++i)
            spec.hits.push_back ({ at (0.35 + 0.35 * i, rate), gains[i], kinds[i] });

        for (int i = 0; i < 30; ++i)    // crescendo roll, a stroke every 35 ms
            spec.hits.push_back ({ at (2.5 + 0.035 * i, rate), 0.1f + 0.027f * (float) i, Drum::snare });
        spec.hits.push_back ({ at (3.6, rate), 0.3f, Drum::snare });    // flam
        spec.hits.push_back ({ at (3.612, rate), 0.9f, Drum::snare });
        for (int i = 0; i < 20; ++i)    // buzz roll, every 9 ms
            spec.hits.push_back ({ at (3.7 + 0.009 * i, rate), 0.6f, Drum::noiseBurst });

        for (int i = 0; i < 4; ++i)     // hits that carry non-finite samples
            spec.hits.push_back ({ at (6.05 + 0.1 * i, rate), 0.8f, i % 2 == 0 ? Drum::snare : Drum::tom });
        for (int i = 0; i < 20; ++i)    // under automation
            spec.hits.push_back ({ at (6.6 + 0.12 * i, rate), 0.2f + 0.04f * (float) (i % 6), i % 3 == 0 ? Drum::kick : Drum::snare });

        auto mono = drums::renderTrack (spec);
        juce::AudioBuffer<float> track (channels, mono.getNumSamples());
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < mono.getNumSamples(); ++i)
                track.setSample (ch, i, (ch == 0 ? 1.0f : -0.6f) * mono.getSample (0, i));

        auto zero = [&] (double from, double to)
        {
            for (int ch = 0; ch < channels; ++ch)
                for (auto i = at (from, rate); i < at (to, rate); ++i)
                    track.setSample (ch, (int) i, 0.0f);
        };
        zero (0.0, 0.3);
        zero (4.0, 6.0);

        const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        const float strange[] = { nan, inf, -inf, nan };
        for (int i = 0; i < 4; ++i)
        {
            const auto hit = (int) at (6.05 + 0.1 * i, rate);
            track.setSample (0, hit, strange[i]);                     // the hit's first sample
            track.setSample (channels - 1, hit + 40 + i, strange[3 - i]);
        }
        for (auto i = at (6.5, rate); i < at (6.5, rate) + 100; ++i)   // a run of NaN
            track.setSample (0, (int) i, nan);
        return track;
    }

    juce::AudioBuffer<float> withRest (const juce::AudioBuffer<float>& track, double rate, double restSeconds)
    {
        if (restSeconds <= 0.0)
            return track;
        const auto from = (int) at (4.0, rate), rest = (int) at (restSeconds, rate);
        juce::AudioBuffer<float> longer (track.getNumChannels(), track.getNumSamples() + rest);
        longer.clear();
        for (int ch = 0; ch < track.getNumChannels(); ++ch)
        {
            longer.copyFrom (ch, 0, track, ch, 0, from);
            longer.copyFrom (ch, from + rest, track, ch, from, track.getNumSamples() - from);
        }
        return longer;
    }

    juce::AudioBuffer<float> stereoKey (double rate)
    {
        drums::TrackSpec spec;
        spec.sampleRate = rate;
        spec.length = at (10.0, rate);
        spec.noiseLevel = 0.01f;
        spec.hits = drums::evenlySpacedHits (rate, 0.2, 0.45, 21, { 0.9f, 0.4f }, drums::Drum::kick);
        spec.seed = 5;
        const auto key = drums::renderTrack (spec);
        juce::AudioBuffer<float> stereo (2, key.getNumSamples());
        stereo.copyFrom (0, 0, key, 0, 0, key.getNumSamples());
        for (int i = 0; i < key.getNumSamples(); ++i)
            stereo.setSample (1, i, 0.5f * key.getSample (0, (i + 37) % key.getNumSamples()));
        return stereo;
    }

    // Block sizes from 1 to 1000; between 1.0 and 1.3 s and between 2.55 and
    // 2.75 s (inside the roll) every block is a single sample.
    int blockSizeAt (int64_t position, int blockIndex, double rate)
    {
        const auto t = (double) position / rate;
        if ((t >= 1.0 && t < 1.3) || (t >= 2.55 && t < 2.75))
            return 1;
        const int sizes[] = { 512, 64, 1, 300, 256, 1000, 17, 128, 1, 3, 700, 255 };
        return sizes[blockIndex % 12];
    }

    // The parameters move between blocks: the filters sweep after 6.5 s, and
    // detail, sensitivity and retrigger change along the way. A key falls
    // idle twice and listens again, so that the reference it kept following
    // while idle is the one it then compares with.
    void automate (OwnedEngineParameters& p, int64_t position, double rate, bool sidechain)
    {
        const auto t = (float) ((double) position / rate);
        if (sidechain)
            p[ParameterIndex::sidechainGate] = (t >= 2.2f && t < 3.0f) || (t >= 7.0f && t < 7.6f) ? 0.0f : 0.7f;
        p[ParameterIndex::detail] = t < 5.0f ? 0.5f : 0.75f;
        p[ParameterIndex::sensitivity] = t < 3.0f ? 0.4f : (t < 8.0f ? 0.8f : 0.1f);
        p[ParameterIndex::retrigger] = t < 3.65f ? 15.0f : 8.0f;
        if (t >= 6.5f)
        {
            p[ParameterIndex::inputHPF] = 24.0f + 900.0f * (1.0f + std::sin (t * 5.0f));
            p[ParameterIndex::inputLPF] = 10500.0f + 9500.0f * std::sin (t * 3.0f);
        }
    }

    HostTransport transportAt (int64_t position, double rate)
    {
        const auto t = (double) position / rate;
        if (t < 0.2)
            return {};                                  // no position yet
        if (t < 2.0)
            return { true, true, position + 1000 };
        if (t < 5.0)
            return { true, true, position - at (0.5, rate) };   // the host looped back
        if (t < 5.5)
            return { true, false, position };           // stopped
        return { true, true, position };                // started again
    }

    void hashDetector (Fnv1a& h, const TransientDetector& d)
    {
        for (auto v : { d.gate.gateEnvelopeFast, d.gate.gateEnvelopeAttack, d.gate.gateEnvelopeBody, d.gate.gatePeakHold, d.gate.gateLevel,
                        d.gate.gateAttenuationDb, d.gate.gateGain })
            h.add (v);
        for (auto v : { (int) d.gate.gateState, d.gate.gateOpenCount, d.gate.gateCloseCount, d.gate.gateHold, d.key.keyHold })
            h.add (v);
        h.add (d.key.keyEnvelope);
        h.add (d.key.keyReference);
        h.add (d.keySnap);

        const auto& b = d.bands;
        for (int band = TransientDetector::low; band <= TransientDetector::high; ++band)
            for (auto v : { b.bandFast[band], b.bandSlow[band], b.bandRise[band], b.bandPower[band], b.bandPowerRiseFast[band],
                            b.bandPowerRiseSlow[band], b.bandRatio[band], b.score[band] })
                h.add (v);
        const auto& f = d.scores;
        for (auto v : { f.scoreFast, f.scoreSlow, f.novelty, f.noveltyRise, f.hitStrength, d.transientScore,
                        f.balancedLevelEnvelope, f.keyLevelFast, f.keyLevelSlow })
            h.add (v);
        h.add (d.quiet);

        h.add (d.eventActive);
        for (auto v : { d.eventStartTime, d.eventOnsetTime, d.eventPeakTime, d.onsetMarker, d.lastCandidateTime,
                        d.lastPushedCandidateTime, d.previousOnsetTime })
            h.add (v);
        for (auto v : { d.eventPeakStrength, d.eventPeakScore, d.eventMaxNoveltyRise })
            h.add (v);
        for (auto v : { d.eventActiveCount, d.eventInactiveCount, (int) d.eventBandFlags, d.transferRetryCountdown })
            h.add (v);
        h.add (d.eventStrongSeen);
        h.add (d.transferRetryPending);

        const auto& ring = d.onsetCandidates;
        for (auto i = ring.readIndex(); i != ring.writeIndex(); i = CandidateRing::next (i))
        {
            h.add (ring.at (i).time);
            h.add (ring.at (i).peak);
        }
    }

    void hashBlock (Fnv1a& h, EngineHarness& rig, const juce::AudioBuffer<float>& block, int numSamples)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                h.add (block.getSample (ch, i));

        const auto& history = rig.engine.history;
        for (int age = std::min (numSamples, history.historyLength); age >= 1; --age)
        {
            const auto slot = (size_t) history.slotAt (age);
            h.add (history.gatedPeakHistory[slot]);
            h.add (history.scoreHistory[slot]);
            h.add (history.noveltyHistory[slot]);
            h.add (history.noveltyRiseHistory[slot]);
        }

        hashDetector (h, rig.engine.detector);

        auto& waiting = rig.engine.pendingHits;
        h.add (waiting.count());
        for (int i = 0; i < waiting.count(); ++i)
        {
            h.add (waiting.at (i).onsetTime);
            h.add (waiting.at (i).dueClock);
            h.add (waiting.at (i).peak);
        }

        for (const auto& hit : rig.drainPlayedHits())
        {
            h.add (hit.startClock);
            h.add (hit.onsetTime);
            h.add (hit.level);
            h.add (hit.velocity);
            h.add (hit.column);
            h.add (hit.row);
        }

        rig.engine.analysis.drain (AnalysisFeed::ringSize, [&] (const ScopeColumn& c)
        {
            for (auto v : { c.inputLevel, c.hitStrength, c.pendingPeak, c.balancedLevel, c.keyLevelFast, c.keyLevelSlow,
                            c.threshold, c.detailThreshold, c.transientScore, c.hitLevel, c.hitVelocity, c.triggerAge,
                            c.signedPeak, c.gatedPeak, c.attackEnvelope, c.bodyEnvelope })
                h.add (v);
            for (auto v : { c.triggered, c.hitFired, c.voiceStarted, c.hitColumn, c.hitRow })
                h.add ((int) v);
        });
    }

    enum class Path { chosen, baseline };

    juce::String hashOfTrack (const TrackCase& c, Path path = Path::chosen)
    {
        EngineHarness rig (c.rate, c.mainChannels);
        if (path == Path::baseline)
        {
            rig.engine.allowWideInstructions = false;
            rig.engine.prepare (c.rate, c.mainChannels);
        }
        rig.publish (makeImpulseSet (4, 2, 300, [] (int column, int row) { return 0.2f + 0.2f * (float) column - 0.05f * (float) row; }));
        rig.engine.analysis.editorOpened();

        const auto track = withRest (longTrack (c.rate, c.mainChannels), c.rate, c.restSeconds);
        const auto key = c.sidechain ? stereoKey (c.rate) : juce::AudioBuffer<float>();
        const auto keyChannels = c.sidechain ? 2 : 0;

        BlockLayout layout;
        layout.mainInputChannels = c.mainChannels;
        layout.keyChannels = keyChannels;
        layout.outputChannels = 2;
        const auto bufferChannels = std::max (c.mainChannels + keyChannels, 2);
        juce::AudioBuffer<float> block (bufferChannels, 1000);

        Fnv1a h;
        int blockIndex = 0;
        for (int64_t position = 0; position < track.getNumSamples(); ++blockIndex)
        {
            const auto n = (int) std::min<int64_t> (blockSizeAt (position, blockIndex, c.rate), track.getNumSamples() - position);
            block.setSize (bufferChannels, n, false, false, true);
            block.clear();
            for (int ch = 0; ch < c.mainChannels; ++ch)
                block.copyFrom (ch, 0, track, ch, (int) position, n);
            for (int ch = 0; ch < keyChannels; ++ch)
                block.copyFrom (c.mainChannels + ch, 0, key, ch, (int) position, n);

            automate (rig.parameters, position, c.rate, c.sidechain);
            rig.engine.process (block, layout, c.hostTransport ? transportAt (position, c.rate) : HostTransport {});
            hashBlock (h, rig, block, n);
            position += n;
        }
        return juce::String::toHexString ((juce::int64) h.value).paddedLeft ('0', 16);
    }

    const TrackCase trackCases[] = {
        { "mono at 48 kHz", 48000.0, 1, false, false, "0a744fb9b4681733", "7c929a869027bcf9" },
        { "stereo with a stereo key at 44.1 kHz", 44100.0, 2, true, false, "8060bb479ffcbb81", "bb804ce15189ec66" },
        { "mono at 96 kHz on the host's timeline", 96000.0, 1, false, true, "02489d342924a124", "6b7427747caddb17" },
        { "mono at 48 kHz with 16 s of digital silence", 48000.0, 1, false, false, "b6daceaf3ec21135", "82162423a486aaf7", 16.0 },
    };
}

// The two compilers' builds differ in the last bits of some values, the
// detector's per-sample code before the chunk stages as much as now, so each
// has its own pins.
juce::String expectedHash (const TrackCase& c)
{
   #if defined(__clang__)
    return c.expectedWithClang;
   #else
    return c.expected;
   #endif
}

TEST (DetectorHash, LongTracksKeepEveryValue)
{
    for (const auto& c : trackCases)
        EXPECT_EQ (hashOfTrack (c), expectedHash (c)) << c.name;
}

// The engine prepares the AVX2 build of its chunk stages where the processor
// has AVX2; the baseline build must give the same values, so that a machine
// without AVX2 hears and plays what this one does.
TEST (DetectorHash, BaselineInstructionsKeepEveryValue)
{
    for (const auto& c : trackCases)
        EXPECT_EQ (hashOfTrack (c, Path::baseline), expectedHash (c)) << c.name;
}

TEST (DetectorHash, TheWidePathIsChosenWhereTheProcessorHasIt)
{
    EngineHarness rig;
    if (! wideInstructionsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor: only the baseline path runs here";
    EXPECT_TRUE (rig.engine.usesWideInstructions());

    rig.engine.allowWideInstructions = false;
    rig.engine.prepare (48000.0, 1);
    EXPECT_FALSE (rig.engine.usesWideInstructions());
}
