#include "EngineHarness.h"
#include "SampleFolder.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Distinct material per channel so a swapped or mixed channel shows.
    juce::AudioBuffer<float> multiChannelSignal (int channels, int samples, double rate)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, 0.3f * std::sin ((float) (i * (ch + 1)) * 0.01f) + 0.1f * (float) ch
                                        + ((i * 7919 + ch * 104729) % 1000) * 1.0e-4f);
        juce::ignoreUnused (rate);
        return b;
    }
}

TEST (BlockPipeline, LatencyIsTheLookAheadAtEveryRate)
{
    struct Case { double rate; int samples; };
    for (const auto& c : { Case { 44100.0, 1023 }, Case { 48000.0, 1114 }, Case { 96000.0, 2227 }, Case { 192000.0, 4454 } })
    {
        EngineHarness h (c.rate);
        EXPECT_EQ (h.engine.getHistoryLength(), c.samples) << c.rate;
    }

    // The rings hold at most 8192 samples, so very high rates get a shorter look-ahead.
    EngineHarness fast (768000.0);
    EXPECT_EQ (fast.engine.getHistoryLength(), 8192);
}

TEST (BlockPipeline, DryPathMixAndOutputGain)
{
    struct Case { double rate; int channels; float mix; float outputDb; };
    const Case cases[] = {
        { 44100.0, 1, 0.0f, 0.0f }, { 48000.0, 2, 0.0f, 12.0f }, { 192000.0, 3, 0.0f, -24.0f },
        { 48000.0, 1, 0.5f, 0.0f }, { 44100.0, 2, 0.5f, -6.0f }, { 48000.0, 3, 0.5f, 6.0f },
        { 48000.0, 1, 1.0f, 0.0f }, { 48000.0, 2, 1.0f, 12.0f },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (c.rate, c.channels);
        h.parameters[ParameterIndex::mix] = c.mix;
        h.parameters[ParameterIndex::output] = c.outputDb;
        const auto latency = h.engine.getHistoryLength();
        const auto input = multiChannelSignal (c.channels, 3 * latency + 500, c.rate);
        const auto out = h.run (input);

        // Without samples the wet signal is silence; mix 0 passes the dry signal untouched.
        const auto gain = c.mix > 0.0f ? std::pow (10.0f, c.outputDb / 20.0f) * (1.0f - c.mix) : 1.0f;
        int wrong = 0;
        for (int i = 0; i < input.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto source = c.channels == 1 ? 0 : ch;
                const auto expected = i >= latency ? gain * input.getSample (source, i - latency) : 0.0f;
                if (std::abs (out.getSample (ch, i) - expected) > 1.0e-6f)
                    ++wrong;
            }
        EXPECT_EQ (wrong, 0) << c.rate << " Hz, " << c.channels << " ch, mix " << c.mix << ", " << c.outputDb << " dB";
    }
}

// With a window open, the meters show each block's largest magnitude in and
// out: the peak may be negative, on either channel, anywhere in the block
// (in the second chunk, past its last whole step of lanes too), and a
// non-finite sample counts as the silence it is heard as.
TEST (BlockPipeline, MetersShowTheBlocksLargestMagnitudeInAndOut)
{
    struct Case { int channel, at; float value; };
    const Case peaks[] = { { 0, 100, -0.75f }, { 1, 300, 0.5f }, { 1, 299, -0.8125f }, { 0, 2, 0.25f }, { 1, 260, 0.375f } };
    for (const auto& peak : peaks)
    {
        EngineHarness h (48000.0, 2);
        h.blockSize = 301;      // a chunk of 256 and one of 45
        h.parameters[ParameterIndex::mix] = 0.0f;
        h.engine.analysis.editorOpened();
        const auto latency = h.engine.getHistoryLength();
        const int blockStart = 8 * h.blockSize, blockEnd = 9 * h.blockSize;

        juce::AudioBuffer<float> input (2, blockEnd);
        input.clear();
        for (int i = 0; i < blockEnd; ++i)
            input.setSample (i % 2, i, 0.01f * (float) ((i % 7) - 3));
        input.setSample (peak.channel, blockStart + peak.at, peak.value);
        input.setSample (1 - peak.channel, blockStart + 17, std::numeric_limits<float>::quiet_NaN());
        input.setSample (peak.channel, blockStart + 18, -std::numeric_limits<float>::infinity());
        // What leaves the last block at mix 0: the input one latency earlier.
        input.setSample (1 - peak.channel, blockStart - latency + peak.at, peak.value * 0.5f);

        h.run (input);
        EXPECT_EQ (h.engine.inputPeak.load(), std::abs (peak.value)) << peak.at;
        EXPECT_EQ (h.engine.outputPeak.load(), std::abs (peak.value) * 0.5f) << peak.at;
    }
}

TEST (BlockPipeline, NonFiniteOrAbsurdInputIsSilenceAndDoesNotPoisonLaterHits)
{
    // Each spike half a second before a hit; before this rule a single 1e30
    // switched the detector off for the rest of the track.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; float value; int length; };
    const Case cases[] = {
        { "a run of NaN and infinity", nan, 100 },
        { "one sample of 1e30", 1.0e30f, 1 },
        { "one sample of -1e18", -1.0e18f, 1 },
        { "just past +120 dBFS", 1.01e6f, 1 },
        { "a run of the largest float", std::numeric_limits<float>::max(), 50 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineHarness h (48000.0);
        h.publish (makeImpulseSet (1, 1));
        drums::TrackSpec spec;
        spec.length = 48000;
        spec.hits = { { 24000, 0.8f, drums::Drum::snare } };
        auto track = drums::renderTrack (spec);
        for (int i = 4000; i < 4000 + c.length; ++i)
            track.setSample (0, i, std::isnan (c.value) && i % 2 == 1 ? inf : c.value);

        h.parameters[ParameterIndex::mix] = 0.5f;
        const auto out = h.run (track);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LE (out.getMagnitude (ch, 0, out.getNumSamples()), 1.0f) << "heard as silence, not passed on";
        ASSERT_EQ (h.played.size(), 1u);
        EXPECT_NEAR ((double) h.played[0].onsetTime, 24000.0, 48.0);
    }

    // Anything a real signal can be, up to +120 dBFS, passes the dry path unchanged.
    EngineHarness h (48000.0);
    h.parameters[ParameterIndex::mix] = 0.0f;
    auto loud = bufferOf (1, 4800, [] (int, int i) { return i == 100 ? 1.0e6f : (i == 200 ? -1.0e6f : 0.0f); });
    const auto out = h.run (loud);
    const auto latency = h.engine.getHistoryLength();
    EXPECT_EQ (out.getSample (0, 100 + latency), 1.0e6f);
    EXPECT_EQ (out.getSample (1, 200 + latency), -1.0e6f);
}

TEST (BlockPipeline, FilterCoefficientsMoveOnlyBeyondHalfAHertz)
{
    EngineHarness h (48000.0);
    juce::AudioBuffer<float> silence (1, 256);
    silence.clear();
    h.run (silence);
    auto coefficients = [&] { return h.engine.filters.inputHighPass.getCoefficients(); };
    const auto at58 = coefficients();

    h.parameters[ParameterIndex::inputHPF] = 58.4f;
    h.run (silence);
    EXPECT_EQ (coefficients(), at58);
    EXPECT_FLOAT_EQ (h.engine.appliedHighPassHz, 58.0f);

    h.parameters[ParameterIndex::inputHPF] = 58.6f;
    h.run (silence);
    EXPECT_NE (coefficients(), at58);
    EXPECT_FLOAT_EQ (h.engine.appliedHighPassHz, 58.6f);

    // The key path follows the same corner.
    EXPECT_EQ (h.engine.filters.keyHighPass.getCoefficients(), coefficients());
}

TEST (BlockPipeline, FiltersStayStableWithCornersNearOrAboveHalfTheRate)
{
    struct Case { double rate; float hz; FilterPair::Kind kind; };
    const Case cases[] = {
        { 32000.0, 20000.0f, FilterPair::Kind::lowPass },   // the default corner above 16 kHz
        { 22050.0, 20000.0f, FilterPair::Kind::lowPass },
        { 44100.0, 20000.0f, FilterPair::Kind::lowPass },
        { 8000.0, 2000.0f, FilterPair::Kind::highPass },
        { 8000.0, 4000.0f, FilterPair::Kind::highPass },
    };

    for (const auto& c : cases)
    {
        FilterPair f;
        f.setCutoff (c.kind, c.rate, c.hz);
        // Raw coefficients are b0 b1 b2 a1 a2 (a0 = 1); poles inside the unit
        // circle exactly when |a2| < 1 and |a1| < 1 + a2.
        const auto& k = f.getCoefficients();
        EXPECT_LT (std::abs (k[4]), 1.0f) << c.rate << " " << c.hz;
        EXPECT_LT (std::abs (k[3]), 1.0f + k[4]) << c.rate << " " << c.hz;
    }
}

TEST (BlockPipeline, BypassChangesNothing)
{
    auto render = [] (bool bypass)
    {
        NewProjectAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.publishLayerSet (makeImpulseSet (2, 2, 300));
        p.parameters.getParameter ("bypass")->setValueNotifyingHost (bypass ? 1.0f : 0.0f);
        p.parameters.getParameter ("mix")->setValueNotifyingHost (0.5f);

        drums::TrackSpec spec;
        spec.length = 48000;
        spec.hits = drums::evenlySpacedHits (48000.0, 0.1, 0.2, 4, { 0.9f, 0.4f }, drums::Drum::snare);
        const auto track = drums::renderTrack (spec);

        juce::AudioBuffer<float> all (2, spec.length);
        juce::MidiBuffer midi;
        for (int start = 0; start < spec.length; start += 512)
        {
            const auto n = std::min (512, (int) spec.length - start);
            juce::AudioBuffer<float> block (2, n);
            block.clear();
            block.copyFrom (0, 0, track, 0, start, n);
            p.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                all.copyFrom (ch, start, block, ch, 0, n);
        }
        return all;
    };

    const auto on = render (true), off = render (false);
    float difference = 0.0f, energy = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < on.getNumSamples(); ++i)
        {
            difference = std::max (difference, std::abs (on.getSample (ch, i) - off.getSample (ch, i)));
            energy += std::abs (off.getSample (ch, i));
        }
    EXPECT_EQ (difference, 0.0f);
    EXPECT_GT (energy, 1.0f) << "the comparison must carry sound";
}
