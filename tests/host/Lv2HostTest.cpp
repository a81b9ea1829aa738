// Runs the built LV2 through lilv in the host of Lv2Host.h.
#include "Lv2Host.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#ifndef VEMBRIK_VERSION
 #error "VEMBRIK_VERSION must be the project's version"
#endif

namespace
{
    // The look-ahead is 23.2 ms, n(t) = max(1, round(t · rate)) samples.
    int expectedLatency (double rate)   { return (int) std::lround (0.0232 * rate); }

    float drumLikeSignal (int64_t n)
    {
        const auto phase = (int) (n % 3000);
        const auto hash = (uint32_t) (n * 2654435761u);
        const auto noise = (float) (hash >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
        return noise * 0.7f * std::exp (-(float) phase / 250.0f);
    }

    // A short mono WAV written by the test, read back the way a host reads a clip.
    juce::AudioBuffer<float> makeAndReadTestWav (double rate, int samples)
    {
        const auto file = juce::File::createTempFile (".wav");
        {
            juce::AudioBuffer<float> signal (1, samples);
            for (int i = 0; i < samples; ++i)
                signal.setSample (0, i, drumLikeSignal (i));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                new juce::FileOutputStream (file), rate, 1, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (signal, 0, samples);
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> result (1, (int) reader->lengthInSamples);
        reader->read (&result, 0, result.getNumSamples(), 0, true, false);
        reader.reset();
        file.deleteFile();
        return result;
    }

    // Runs `input` through the plug-in at `mix` 0 and +12 dB `output` (which
    // must not reach the dry path) in blocks of the host's size. Before each
    // block `rewire (blockIndex)` may change the sidechain's connections;
    // whenever connected, the sidechain carries a signal of its own that must
    // not reach the output either. Counts the output samples that differ from
    // the input delayed by the reported latency.
    template <typename Rewire>
    int countDryPathMismatches (Lv2Host& host, const juce::AudioBuffer<float>& input, Rewire&& rewire)
    {
        lilv_instance_activate (host.instance);
        host.setParameters ({ { "mix", 0.0f }, { "output", 12.0f } });
        int mismatches = 0;

        for (int start = 0, block = 0; start < input.getNumSamples(); start += host.blockSize, ++block)
        {
            rewire (block);
            const auto n = std::min (host.blockSize, input.getNumSamples() - start);
            for (auto& channel : host.audioIn)
                std::fill (channel.begin(), channel.end(), 0.25f);
            std::copy (input.getReadPointer (0, start), input.getReadPointer (0, start) + n, host.audioIn[0].begin());

            host.run (n);

            for (int i = 0; i < n; ++i)
            {
                const auto source = start + i - host.reportedLatency();
                const auto expected = source >= 0 ? input.getSample (0, source) : 0.0f;
                for (auto& out : host.audioOut)
                    if (out[(size_t) i] != expected)
                        ++mismatches;
            }
        }
        return mismatches;
    }

    constexpr size_t sidechainLeft = 1, sidechainRight = 2;
}

TEST (Lv2Host, FindsThePluginUnderItsUri)
{
    Lv2Host host (44100.0);
    ASSERT_NE (host.plugin, nullptr) << "no plug-in " VEMBRIK_LV2_URI " in " VEMBRIK_LV2_BUNDLE;
    auto* name = lilv_plugin_get_name (host.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Vembrik");
    lilv_node_free (name);
    ASSERT_NE (host.instance, nullptr);
    EXPECT_EQ (host.audioIn.size(), 3u) << "mono main input and the stereo sidechain";
    EXPECT_EQ (host.audioOut.size(), 2u);
    EXPECT_GE (host.latencyPort, 0);
}

// Hosts choose among bundles of one plug-in by the version in its manifest,
// before they read anything else: the minor and micro version (LV2 keeps the
// major in the URI), and the release's revision in the plug-in's description.
TEST (Lv2Host, DeclaresTheProjectVersion)
{
    auto* world = lilv_world_new();
    auto* bundle = lilv_new_file_uri (world, nullptr, VEMBRIK_LV2_BUNDLE "/");
    lilv_world_load_bundle (world, bundle);   // reads the manifest only
    auto* pluginUri = lilv_new_uri (world, VEMBRIK_LV2_URI);
    const auto valueOf = [&] (const LilvNode* subject, const char* predicate) -> std::string
    {
        auto* property = lilv_new_uri (world, predicate);
        auto* value = lilv_world_get (world, subject, property, nullptr);
        const std::string text = value != nullptr ? lilv_node_as_string (value) : "";
        lilv_node_free (value);
        lilv_node_free (property);
        return text;
    };

    const auto version = juce::StringArray::fromTokens (VEMBRIK_VERSION, ".", "");
    ASSERT_EQ (version.size(), 3);
    EXPECT_EQ (valueOf (pluginUri, LV2_CORE__minorVersion), version[1].toStdString());
    EXPECT_EQ (valueOf (pluginUri, LV2_CORE__microVersion), version[2].toStdString());

    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    ASSERT_NE (plugin, nullptr);
    auto* description = lilv_plugin_get_name (plugin);   // reads the plug-in's description
    lilv_node_free (description);
    auto* releaseProperty = lilv_new_uri (world, "http://usefulinc.com/ns/doap#release");
    auto* release = lilv_world_get (world, pluginUri, releaseProperty, nullptr);
    ASSERT_NE (release, nullptr);
    EXPECT_EQ (valueOf (release, "http://usefulinc.com/ns/doap#revision"), VEMBRIK_VERSION);

    lilv_node_free (release);
    lilv_node_free (releaseProperty);
    lilv_node_free (pluginUri);
    lilv_node_free (bundle);
    lilv_world_free (world);
}

TEST (Lv2Host, WavThroughThePluginIsTheDelayedDrySignalAtMixZero)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        Lv2Host host (rate);
        ASSERT_NE (host.instance, nullptr);
        const auto input = makeAndReadTestWav (rate, 12000);
        EXPECT_EQ (countDryPathMismatches (host, input, [] (int) {}), 0) << rate;
        EXPECT_EQ (host.reportedLatency(), expectedLatency (rate)) << rate;
    }
}

// The sidechain ports are optional: a host may leave them unconnected.
TEST (Lv2Host, RunsWithTheSidechainPortsUnconnected)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const int block : { 64, 512 })
        {
            Lv2Host host (rate, block);
            ASSERT_NE (host.instance, nullptr);
            host.connectAudioInput (sidechainLeft, false);
            host.connectAudioInput (sidechainRight, false);
            const auto input = makeAndReadTestWav (rate, 12000);
            EXPECT_EQ (countDryPathMismatches (host, input, [] (int) {}), 0) << rate << " Hz, block " << block;
            EXPECT_EQ (host.reportedLatency(), expectedLatency (rate)) << rate << " Hz, block " << block;
        }
}

// Between runs a host may connect either sidechain port, both or neither.
TEST (Lv2Host, SidechainPortsConnectedAndDisconnectedBetweenRuns)
{
    for (const int block : { 64, 512 })
    {
        Lv2Host host (48000.0, block);
        ASSERT_NE (host.instance, nullptr);
        const auto input = makeAndReadTestWav (48000.0, 24000);
        const auto mismatches = countDryPathMismatches (host, input, [&] (int index)
        {
            const auto pattern = index % 4;
            host.connectAudioInput (sidechainLeft, pattern == 0 || pattern == 2);
            host.connectAudioInput (sidechainRight, pattern == 0 || pattern == 3);
        });
        EXPECT_EQ (mismatches, 0) << "block " << block;
    }
}
