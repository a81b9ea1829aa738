// Runs the built LV2 through lilv, the library real LV2 hosts are built on, in
// a small host of our own: urid:map, options and boundedBlockLength, every
// port connected, parameters set by patch:Set messages.
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#ifndef VEMBRIK_LV2_BUNDLE
 #error "VEMBRIK_LV2_BUNDLE must name the built .lv2 folder"
#endif
#ifndef VEMBRIK_LV2_URI
 #error "VEMBRIK_LV2_URI must be the plug-in's URI"
#endif

namespace
{
    struct UridMap
    {
        std::map<std::string, LV2_URID> ids;
        LV2_URID_Map map { this, &UridMap::mapUri };

        static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& ids = static_cast<UridMap*> (handle)->ids;
            auto found = ids.find (uri);
            if (found != ids.end())
                return found->second;
            const auto id = (LV2_URID) ids.size() + 1;
            ids.emplace (uri, id);
            return id;
        }

        LV2_URID operator() (const char* uri)   { return mapUri (this, uri); }
    };

    struct Lv2Host
    {
        static constexpr int blockSize = 256;
        static constexpr size_t atomCapacity = 8192;

        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;
        UridMap urids;
        double rate;

        int32_t minBlock = 1, maxBlock = blockSize, nominalBlock = blockSize;
        float sampleRateOption;
        std::vector<LV2_Options_Option> options;
        LV2_Feature mapFeature { LV2_URID__map, &urids.map };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };

        std::vector<std::vector<float>> audioIn, audioOut;
        std::vector<float> controls;
        std::vector<uint8_t> atomIn, atomOut;
        int latencyPort = -1;

        explicit Lv2Host (double sampleRate) : rate (sampleRate), sampleRateOption ((float) sampleRate)
        {
            auto* bundle = lilv_new_file_uri (world, nullptr, VEMBRIK_LV2_BUNDLE "/");
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);

            auto* uri = lilv_new_uri (world, VEMBRIK_LV2_URI);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
            if (plugin == nullptr)
                return;

            const auto intType = urids (LV2_ATOM__Int);
            options = {
                { LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
                { LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
                { LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &nominalBlock },
                { LV2_OPTIONS_INSTANCE, 0, urids (LV2_PARAMETERS__sampleRate), sizeof (float), urids (LV2_ATOM__Float), &sampleRateOption },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
            };
            optionsFeature.data = options.data();
            const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

            instance = lilv_plugin_instantiate (plugin, rate, features);
            if (instance == nullptr)
                return;

            connectEveryPort();
        }

        ~Lv2Host()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
            lilv_world_free (world);
        }

        bool portIs (const LilvPort* port, const char* classUri)
        {
            auto* node = lilv_new_uri (world, classUri);
            const bool result = lilv_port_is_a (plugin, port, node);
            lilv_node_free (node);
            return result;
        }

        void connectEveryPort()
        {
            const auto ports = lilv_plugin_get_num_ports (plugin);
            controls.assign (ports, 0.0f);
            std::vector<float> mins (ports), maxs (ports), defaults (ports);
            lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defaults.data());

            auto* latencyNode = lilv_new_uri (world, LV2_CORE__reportsLatency);
            for (uint32_t i = 0; i < ports; ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, i);
                if (portIs (port, LV2_CORE__AudioPort))
                {
                    auto& list = portIs (port, LV2_CORE__InputPort) ? audioIn : audioOut;
                    list.emplace_back (blockSize, 0.0f);
                    lilv_instance_connect_port (instance, i, list.back().data());
                }
                else if (portIs (port, LV2_ATOM__AtomPort))
                {
                    auto& buffer = portIs (port, LV2_CORE__InputPort) ? atomIn : atomOut;
                    buffer.assign (atomCapacity, 0);
                    lilv_instance_connect_port (instance, i, buffer.data());
                }
                else
                {
                    controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                    if (lilv_port_has_property (plugin, port, latencyNode))
                        latencyPort = (int) i;
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
            }
            lilv_node_free (latencyNode);
            resetAtomPorts();
        }

        void resetAtomPorts()
        {
            auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
            in->atom.type = urids (LV2_ATOM__Sequence);
            in->atom.size = sizeof (LV2_Atom_Sequence_Body);
            in->body.unit = 0;
            in->body.pad = 0;

            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
            out->atom.type = urids (LV2_ATOM__Chunk);
            out->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));
        }

        // Queues patch:Set messages for the next run, as a host's generic UI does.
        void setParameters (const std::vector<std::pair<std::string, float>>& values)
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &urids.map);
            lv2_atom_forge_set_buffer (&forge, atomIn.data(), atomCapacity);
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

            for (const auto& [id, value] : values)
            {
                const auto property = urids ((std::string (VEMBRIK_LV2_URI) + ":" + id).c_str());
                lv2_atom_forge_frame_time (&forge, 0);
                LV2_Atom_Forge_Frame objectFrame;
                lv2_atom_forge_object (&forge, &objectFrame, 0, urids (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, urids (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, property);
                lv2_atom_forge_key (&forge, urids (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &objectFrame);
            }
            lv2_atom_forge_pop (&forge, &sequenceFrame);
        }

        void run (int samples)
        {
            lilv_instance_run (instance, (uint32_t) samples);
            resetAtomPorts();
        }
    };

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

TEST (Lv2Host, WavThroughThePluginIsTheDelayedDrySignalAtMixZero)
{
    struct Case { double rate; int latency; };
    for (const auto& c : { Case { 44100.0, 1023 }, Case { 48000.0, 1114 } })
    {
        Lv2Host host (c.rate);
        ASSERT_NE (host.instance, nullptr);
        const auto input = makeAndReadTestWav (c.rate, 12000);
        lilv_instance_activate (host.instance);

        host.setParameters ({ { "mix", 0.0f }, { "output", 12.0f } });
        int mismatches = 0;
        int reportedLatency = -1;

        for (int start = 0; start < input.getNumSamples(); start += Lv2Host::blockSize)
        {
            const auto n = std::min (Lv2Host::blockSize, input.getNumSamples() - start);
            for (auto& channel : host.audioIn)
                std::fill (channel.begin(), channel.end(), 0.0f);
            std::copy (input.getReadPointer (0, start), input.getReadPointer (0, start) + n, host.audioIn[0].begin());
            // The sidechain carries a signal of its own; it must not reach the output.
            for (int i = 0; i < n; ++i)
                host.audioIn[1][(size_t) i] = host.audioIn[2][(size_t) i] = 0.25f;

            host.run (n);
            reportedLatency = (int) host.controls[(size_t) host.latencyPort];

            for (int i = 0; i < n; ++i)
            {
                const auto source = start + i - reportedLatency;
                const auto expected = source >= 0 ? input.getSample (0, source) : 0.0f;
                for (auto& out : host.audioOut)
                    if (out[(size_t) i] != expected)
                        ++mismatches;
            }
        }

        EXPECT_EQ (reportedLatency, c.latency) << c.rate;
        EXPECT_EQ (mismatches, 0) << c.rate;
    }
}
