// The built LV2 and VST3 inside Ardour: a session with one mono drum track and
// the plug-in on it, holding a saved state that loads a sample set; the mix is
// set through Ardour's own control, Ardour renders the track through the
// plug-in, and the result must be what vembrik-render makes of the same input,
// state and parameters, at lag 0 (Ardour compensates the reported latency).
// After Ardour saved the session again from the restored plug-in, a second
// render must be identical.
#include "Ardour.h"
#include "DrumTrack.h"
#include "RenderRun.h"
#include "SampleFolder.h"
#include "SessionFile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace vembrik::testing
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr float mix = 0.35f;

    struct Format
    {
        const char* name;   // Ardour's plug-in type
        bool lv2;
    };

    void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

    // The largest difference between two buffers of the same shape, or infinity.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return std::numeric_limits<float>::infinity();
        float largest = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return largest;
    }

    // The bounced channels (one mono file each) as one buffer.
    juce::AudioBuffer<float> readChannels (const juce::StringArray& paths)
    {
        std::vector<juce::AudioBuffer<float>> channels;
        for (const auto& p : paths)
        {
            double fileRate = 0;
            channels.push_back (readWav (juce::File (p), fileRate));
            if (fileRate != rate || channels.back().getNumChannels() != 1)
                return {};
        }
        if (channels.empty())
            return {};
        juce::AudioBuffer<float> all ((int) channels.size(), channels.front().getNumSamples());
        for (size_t c = 0; c < channels.size(); ++c)
        {
            if (channels[c].getNumSamples() != all.getNumSamples())
                return {};
            all.copyFrom ((int) c, 0, channels[c], 0, 0, all.getNumSamples());
        }
        return all;
    }

    // What the state says about the samples and the mix.
    struct StateSummary
    {
        juce::String sampleFiles;
        double mix = -1;
    };

    StateSummary summarize (const juce::MemoryBlock& state)
    {
        StateSummary s;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        {
            s.sampleFiles = xml->getStringAttribute ("selectedSampleFiles");
            for (auto* p : xml->getChildWithTagNameIterator ("PARAM"))
                if (p->getStringAttribute ("id") == "mix")
                    s.mix = p->getDoubleAttribute ("value");
        }
        return s;
    }
}

class ArdourSession : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (! Ardour::isInstalled())
            GTEST_SKIP() << "Ardour 7 is not installed (apt-get install --no-install-recommends ardour); "
                            "the DAW session test needs /usr/bin/ardour7-lua";
    }

    SampleFolder scratch, samples;
};

TEST_P (ArdourSession, RendersWhatTheRendererRendersAndKeepsItsStateThroughSaving)
{
    const auto format = GetParam();
    const auto root = scratch.folder;

    // Snare hits of rising strength after a silent start, and a sample set of
    // toms (another drum, so the triggered samples stand out from the dry hits):
    // three velocity columns of two round-robin rows.
    drums::TrackSpec spec;
    spec.sampleRate = rate;
    spec.length = (int64_t) (2.0 * rate);
    spec.hits = drums::evenlySpacedHits (rate, 0.25, 0.3, 5, { 0.3f, 0.5f, 0.7f, 0.85f, 1.0f }, drums::Drum::snare);
    const auto input = scratch.write ("drums.wav", drums::renderTrack (spec));
    const float columnGains[] = { 0.3f, 0.6f, 0.9f };
    for (int v = 1; v <= 3; ++v)
        for (int rr = 1; rr <= 2; ++rr)
        {
            const auto hit = drums::synthesizeHit (drums::Drum::tom, rate, (uint32_t) (10 * v + rr));
            samples.write ("tom_v" + juce::String (v) + "_rr" + juce::String (rr) + ".wav",
                           bufferOf (1, (int) hit.size(), [&] (int, int i) { return columnGains[v - 1] * hit[(size_t) i]; }));
        }

    // The state block that loads the sample set, and the reference from it.
    const auto stateFile = root.getChildFile ("state.bin");
    const auto reference = root.getChildFile ("reference.wav");
    auto made = runRender ({ "--samples", samples.folder.getFullPathName(), "--save-state", stateFile.getFullPathName(),
                             input.getFullPathName(), root.getChildFile ("unused.wav").getFullPathName() });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    made = runRender ({ "--state", stateFile.getFullPathName(), "--set", "mix=" + juce::String (mix), input.getFullPathName(),
                        reference.getFullPathName() });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    double referenceRate = 0;
    const auto expected = readWav (reference, referenceRate);
    ASSERT_EQ (expected.getNumSamples(), (int) spec.length);

    // The reference must hold played samples, or the comparison below would
    // not show that the state reached the plug-in.
    const auto dry = drums::renderTrack (spec);
    float wet = 0.0f;
    for (int i = 0; i < expected.getNumSamples(); ++i)
        wet = std::max (wet, std::abs (expected.getSample (0, i) - mix * dry.getSample (0, i)));
    ASSERT_GT (wet, 0.05f);

    // Ardour in a scratch home; the plug-in from the build tree.
    const auto lv2Folder = root.getChildFile ("lv2");
    Ardour ardour (root.getChildFile ("home"), lv2Folder);
    juce::String pluginId, mixControl;
    if (format.lv2)
    {
        ASSERT_TRUE (juce::File (VEMBRIK_LV2_BUNDLE).createSymbolicLink (lv2Folder.getChildFile ("Vembrik.lv2"), true));
        pluginId = VEMBRIK_LV2_URI;
        mixControl = "property-" + pluginId + ":mix";   // the LV2's parameters are patch properties
    }
    else
    {
        const auto bundle = root.getChildFile ("home/.vst3/Vembrik.vst3");
        bundle.getParentDirectory().createDirectory();
        ASSERT_TRUE (juce::File (VEMBRIK_VST3_PATH).createSymbolicLink (bundle, true));
        const auto info = ardour.scanVst3 (bundle);
        ASSERT_NE (info, nullptr) << "Ardour's VST3 scanner did not cache " << bundle.getFullPathName();
        EXPECT_EQ (info->getStringAttribute ("name"), "Vembrik");
        EXPECT_EQ (info->getStringAttribute ("version"), VEMBRIK_VERSION);
        pluginId = info->getStringAttribute ("uid");
        mixControl = "Mix";
    }

    const auto sessionFolder = root.getChildFile ("session");
    const auto sessionArgs = juce::StringArray { sessionFolder.getFullPathName(), sessionFolder.getFileName() };
    auto run = ardour.lua ("create_session.lua", juce::StringArray { sessionArgs[0], sessionArgs[1], format.name, pluginId });
    ASSERT_TRUE (run.succeeded()) << run.output;
    const auto latency = (int) std::lround (0.0232 * rate);   // the look-ahead, n(23.2 ms)
    EXPECT_EQ (run.valuesOf ("latency"), juce::StringArray (juce::String (latency))) << run.output;

    SessionFile session (sessionFolder);
    ASSERT_TRUE (session.placeRegion (input, spec.length, rate));
    ASSERT_TRUE (session.setPluginState (state));

    run = ardour.lua ("set_control.lua", juce::StringArray { sessionArgs[0], sessionArgs[1], mixControl, juce::String (mix) });
    ASSERT_TRUE (run.succeeded()) << run.output;
    auto saved = session.pluginState();
    ASSERT_TRUE (saved.has_value()) << "no plug-in state in the saved session";
    EXPECT_NEAR (summarize (*saved).mix, mix, 1e-6) << "Ardour's control did not reach the plug-in's state";
    EXPECT_EQ (summarize (*saved).sampleFiles, summarize (state).sampleFiles);

    run = ardour.lua ("bounce_track.lua", sessionArgs);
    ASSERT_TRUE (run.succeeded()) << run.output;
    const auto first = readChannels (run.valuesOf ("file"));
    ASSERT_EQ (first.getNumChannels(), 2) << run.output;
    EXPECT_LE (largestDifference (first, expected), 1e-6f);

    // Saved by Ardour from the restored plug-in, reopened, rendered again.
    run = ardour.lua ("resave_session.lua", sessionArgs);
    ASSERT_TRUE (run.succeeded()) << run.output;
    saved = session.pluginState();
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (summarize (*saved).sampleFiles, summarize (state).sampleFiles);
    run = ardour.lua ("bounce_track.lua", sessionArgs);
    ASSERT_TRUE (run.succeeded()) << run.output;
    const auto second = readChannels (run.valuesOf ("file"));
    EXPECT_EQ (largestDifference (second, first), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourSession, ::testing::Values (Format { "LV2", true }, Format { "VST3", false }),
                          [] (const auto& param) { return std::string (param.param.name); });

} // namespace vembrik::testing
