/*
 * A test host that keeps the whole plug-in life cycle in one object. The constructor loads the
 * bundle, finds the plug-in by URI, builds the options array and instantiates it, then connects
 * every port to buffers it owns; the destructor deactivates and frees it. A test fills audioIn,
 * may queue parameter messages with setParameters, calls run, and reads audioOut, atomOut or
 * reportedLatency. The plug-in receives pointers into this object's members, so the object must
 * stay where it is while the instance exists.
 */
#pragma once

// A small LV2 host of our own on lilv, the library real LV2 hosts are built
// on: urid:map, options and boundedBlockLength, parameters set by patch:Set
// messages, and ports a test may connect or leave unconnected between runs.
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
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#ifndef VEMBRIK_LV2_BUNDLE
 #error "VEMBRIK_LV2_BUNDLE must name the built .lv2 folder"
#endif
#ifndef VEMBRIK_LV2_URI
 #error "VEMBRIK_LV2_URI must be the plug-in's URI"
#endif

struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    // The handle is this object's address, so a UridMap must not be moved or copied once map has
    // been handed to the plug-in.
    LV2_URID_Map map { this, &UridMap::mapUri };

    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        // Ids start at 1 and grow with the map, so 0 is never returned: the first new URI gets 1
        // and the second gets 2.
        const auto id = (LV2_URID) ids.size() + 1;
        ids.emplace (uri, id);
        return id;
    }

    LV2_URID operator() (const char* uri)   { return mapUri (this, uri); }
};

struct Lv2Host
{
    static constexpr size_t atomCapacity = 8192;

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    const double rate;
    const int blockSize;

    // The options array points at these fields, so they must outlive the instance; min is 1, and
    // max and nominal equal the block size.
    int32_t minBlock = 1, maxBlock, nominalBlock;
    float sampleRateOption;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urids.map };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };

    // Audio buffers in port order, with the port index of each.
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<uint32_t> audioInPorts;
    std::vector<float> controls;
    std::vector<uint8_t> atomIn, atomOut;
    int latencyPort = -1;

    explicit Lv2Host (double sampleRate, int maximumBlockSize = 256)
        : rate (sampleRate), blockSize (maximumBlockSize),
          maxBlock (maximumBlockSize), nominalBlock (maximumBlockSize),
          sampleRateOption ((float) sampleRate)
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
        // The vector is never resized after this, so the pointer stays valid for the instance's
        // life.
        optionsFeature.data = options.data();
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        instance = lilv_plugin_instantiate (plugin, rate, features);
        // If instantiation fails the instance stays null and no port is connected; the destructor
        // checks for that.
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
        // Sized once, before any connection, so each &controls[i] handed to the plug-in stays
        // valid.
        controls.assign (ports, 0.0f);
        std::vector<float> mins (ports), maxs (ports), defaults (ports);
        lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defaults.data());

        auto* latencyNode = lilv_new_uri (world, LV2_CORE__reportsLatency);
        for (uint32_t i = 0; i < ports; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            if (portIs (port, LV2_CORE__AudioPort))
            {
                const bool isInput = portIs (port, LV2_CORE__InputPort);
                auto& list = isInput ? audioIn : audioOut;
                // Each audio buffer holds blockSize samples, so run must never be asked for more.
                list.emplace_back ((size_t) blockSize, 0.0f);
                if (isInput)
                    audioInPorts.push_back (i);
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
                // A port with no default reports NaN and starts at 0.
                controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                // The control with reportsLatency is remembered; reportedLatency reads its value
                // after a run.
                if (lilv_port_has_property (plugin, port, latencyNode))
                    latencyPort = (int) i;
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
        }
        lilv_node_free (latencyNode);
        resetAtomPorts();
    }

    // Connects audio input `index` (in port order) to its buffer, or leaves
    // it unconnected, as a host may do with an optional port between runs.
    void connectAudioInput (size_t index, bool connected)
    {
        // audioInPorts maps the index among audio inputs to the plug-in's port index.
        lilv_instance_connect_port (instance, audioInPorts[index], connected ? audioIn[index].data() : nullptr);
    }

    void resetAtomPorts()
    {
        // An empty input sequence: the size is only the body header, and unit 0 means the events
        // are timed in frames.
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom.type = urids (LV2_ATOM__Sequence);
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        // The output is offered as a chunk of the whole capacity minus the atom header, which is
        // the space the plug-in may write into.
        out->atom.type = urids (LV2_ATOM__Chunk);
        out->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));
    }

    // Queues patch:Set messages for the next run, as a host's generic UI does.
    void setParameters (const std::vector<std::pair<std::string, float>>& values)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.map);
        // The forge writes from the start of atomIn, replacing the empty sequence that
        // resetAtomPorts left there.
        lv2_atom_forge_set_buffer (&forge, atomIn.data(), atomCapacity);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

        for (const auto& [id, value] : values)
        {
            // Each property URID is the plug-in URI joined to the id with a colon, so "mix"
            // becomes VEMBRIK_LV2_URI followed by ":mix".
            const auto property = urids ((std::string (VEMBRIK_LV2_URI) + ":" + id).c_str());
            // Every message is timed at frame 0, the first sample of the next run.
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
        // The input goes back to empty and the output capacity is restored, so queued messages
        // reach only one run and the next run has the full output space.
        resetAtomPorts();
    }

    int reportedLatency() const   { return (int) controls[(size_t) latencyPort]; }
};
