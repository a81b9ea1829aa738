// The whole window as a user tries it, on a real audio device: the standalone
// runs on a private JACK server; before a drum track plays into it, real X
// events load a sample set through its browser, hover a knob, change the
// interface scale and back, and rename the instance (user_scenario_steps.sh
// checks each on the screen). The recording must then hold the samples the
// renderer triggers from the same track and the same files, at its places.
#include "DrumTrack.h"
#include "RenderRun.h"
#include "StandaloneSession.h"

using namespace vembrik::testing::standalone;

namespace
{
    // Snare hits of several strengths at uneven distances, so that no shift
    // of the track resembles another; half a second of silence at the end
    // lets the delayed output finish before the player stops.
    std::vector<float> makeDrumTrack()
    {
        using namespace vembrik::drums;
        TrackSpec spec;
        spec.sampleRate = rate;
        spec.length = (int64_t) (4.0 * rate);
        const float gains[] = { 0.9f, 0.25f, 0.6f, 0.4f, 1.0f, 0.15f };
        juce::Random random (1212);
        int64_t position = 2400;
        for (int i = 0; position < spec.length - (int64_t) (0.7 * rate); ++i)
        {
            spec.hits.push_back ({ position, gains[i % 6], Drum::snare });
            position += 9000 + random.nextInt (9000);
        }
        const auto track = renderTrack (spec);
        return { track.getReadPointer (0), track.getReadPointer (0) + track.getNumSamples() };
    }

    // Five velocity columns, tagged in their names, each a decaying tone of
    // its own pitch and level: a sample played in the wrong column, or a
    // sample off by one position, leaves a clear residue.
    void writeSampleSet (const juce::File& folder)
    {
        for (int column = 0; column < 5; ++column)
        {
            const auto hz = 300.0f + 150.0f * (float) column;
            const auto level = 0.2f + 0.18f * (float) column;
            std::vector<float> tone (4800);
            for (size_t i = 0; i < tone.size(); ++i)
                tone[i] = level * std::sin (juce::MathConstants<float>::twoPi * hz * (float) i / (float) rate)
                          * std::exp (-(float) i / 1200.0f);
            writeWav (folder.getChildFile ("hit_v" + juce::String (column + 1) + ".wav"), tone);
        }
    }

    std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
    {
        std::vector<float> samples ((size_t) length, 0.0f);
        for (int i = 0; i < length; ++i)
            if (start + i >= 0 && start + i < buffer.getNumSamples())
                samples[(size_t) i] = buffer.getSample (channel, start + i);
        return samples;
    }
}

TEST (StandaloneUserScenario, SamplesLoadedInTheWindowPlayAtTheHitsAsTheRendererPlaysThem)
{
    const auto track = makeDrumTrack();
    Session session (track);
    writeSampleSet (session.home);
    writeStandaloneSettings (session.home, "JACK", "system", stateWithMixAsBase64 (1.0f));

    const juce::String scripts (VEMBRIK_HOST_TEST_DIR);
    const auto shots = session.folder.getChildFile ("shots");
    const auto failure = session.run ("jack", { scripts + "/user_scenario_steps.sh", shots.getFullPathName(), "SNARE TOP" });
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The renderer on the same track with the same files, its output aligned
    // with its input.
    const auto rendered = session.folder.getChildFile ("rendered.wav");
    juce::StringArray renderArgs { "--set", "mix=1" };
    for (int column = 1; column <= 5; ++column)
        renderArgs.addArray ({ "--sample", session.home.getChildFile ("hit_v" + juce::String (column) + ".wav").getFullPathName() });
    renderArgs.addArray ({ session.input.getFullPathName(), rendered.getFullPathName() });
    const auto render = vembrik::testing::runRender (renderArgs);
    ASSERT_EQ (render.exitCode, 0) << render.output;
    const auto reference = readWav (rendered);
    ASSERT_GT (reference.getNumSamples(), 0);
    const auto expected = channelOf (reference, 0, 0, reference.getNumSamples());
    const auto expectedEnergy = std::inner_product (expected.begin(), expected.end(), expected.begin(), 0.0);
    ASSERT_GT (expectedEnergy, 0.0) << "the renderer played no sample";

    const auto recording = readWav (session.capture);
    ASSERT_EQ (recording.getNumChannels(), 3);
    const auto length = recording.getNumSamples();
    const auto inputAt = findByCrossCorrelation (recording.getReadPointer (0), length, track);
    ASSERT_LE (inputAt + (int) track.size(), length);

    for (int channel = 1; channel < 3; ++channel)
    {
        // The triggered samples sit where the renderer put them, a latency
        // after the input.
        const auto outputAt = findByCrossCorrelation (recording.getReadPointer (channel), length, expected);
        EXPECT_EQ (outputAt - inputAt, latency + jackRoundTrip) << "output channel " << channel;

        // And they are the same samples at the same strengths. The engine does
        // not depend on where blocks begin, so the renderer's output comes
        // out sample for sample; one sample's offset would leave about
        // (2 pi 900 / 48000)^2 = 1.4 % of the energy for the highest tone.
        const auto played = channelOf (recording, channel, inputAt + latency + jackRoundTrip, (int) expected.size());
        double residue = 0.0;
        for (size_t i = 0; i < expected.size(); ++i)
            residue += (double) (played[i] - expected[i]) * (double) (played[i] - expected[i]);
        EXPECT_LT (residue / expectedEnergy, 1.0e-9) << "output channel " << channel;
    }
}
