// Loads the built VST3 with JUCE's own plug-in hosting and checks it the way a
// strict validator does.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#ifndef VEMBRIK_VST3_PATH
 #error "VEMBRIK_VST3_PATH must name the built .vst3 bundle"
#endif
#ifndef VEMBRIK_VERSION
 #error "VEMBRIK_VERSION must be the project's version"
#endif

namespace
{
    // Names in host order: entry i pairs with expectedDefaultTexts[i], and the tests check only
    // these 19 positions, so a new parameter needs both arrays and the 19 bounds below updated.
    const char* const expectedNames[] = {
        "Threshold", "Sensitivity", "ReTrigger", "Leveling", "Mix", "Output", "Phase Invert", "Bypass",
        "Velocity Curve", "Velocity Range Start", "Velocity Range End", "RR Mode", "RR Reset",
        "Input HPF", "Input LPF", "Sidechain Gate", "Instance Link Enable", "Instance Link Window",
        "Instance Link Mode"
    };

    // Text each parameter shows for its own default value, read at most 100 characters long as the
    // test asks for it.
    const char* const expectedDefaultTexts[] = {
        "50", "50", "15 ms", "0 %", "100 %", "0.0 dB", "Off", "Off", "0", "0.000", "1.000", "Cycle",
        "Host Transport", "58Hz", "20.0kHz", "0 %", "Off", "14.0 ms", "Off"
    };

    // Loads the bundle named by VEMBRIK_VST3_PATH and owns the instance; a failed load throws, so
    // a test stops at once instead of running on a null instance, and members are destroyed in
    // reverse order, so instance goes before the format that created it.
    struct HostedPlugin
    {
        juce::VST3PluginFormat format;
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;

        explicit HostedPlugin (double rate = 44100.0, int block = 512)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            // The bundle must describe exactly one plug-in type; none or several throw.
            format.findAllTypesForFile (found, VEMBRIK_VST3_PATH);
            if (found.size() != 1)
                throw std::runtime_error ("expected one plug-in type in " VEMBRIK_VST3_PATH);
            description = *found[0];

            juce::String error;
            // On failure the instance is null and error holds the host's message, which goes into
            // the exception.
            instance = format.createInstanceFromDescription (description, rate, block, error);
            if (instance == nullptr)
                throw std::runtime_error (("could not load: " + error).toStdString());
        }

        // Linear search on the name cut to 100 characters; returns nullptr when no parameter
        // matches.
        juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
        {
            for (auto* p : instance->getParameters())
                if (p->getName (100) == name)
                    return p;
            return nullptr;
        }

        // Asks for a mono main input, a stereo output and, when a second input bus exists, that
        // bus disabled; a refused layout throws.
        void setMonoInStereoOut()
        {
            auto layout = instance->getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            if (layout.inputBuses.size() > 1)
                layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            if (! instance->setBusesLayout (layout))
                throw std::runtime_error ("mono in, stereo out refused");
        }
    };

    // True only for denormal values; the output checks count these as bad, alongside NaN,
    // infinities and overlarge samples.
    bool isSubnormal (float x)   { return x != 0.0f && std::fpclassify (x) == FP_SUBNORMAL; }

    // Decaying noise bursts every 4000 samples: drum-like material with silence between.
    float testSignal (int64_t n)
    {
        // phase restarts every 4000 samples; exp(-phase / 300) falls to about 1.6e-6 of the peak
        // by phase 3999, which gives near silence between bursts.
        const auto phase = (int) (n % 4000);
        // The result depends only on n, so the latency test can recompute the exact input for any
        // earlier sample index.
        const auto hash = (uint32_t) (n * 2654435761u);
        // The top 24 bits scaled to [0, 1) and mapped to [-1, 1): a value of 0 gives -1.0 and 2^23
        // gives 0.0.
        const auto noise = (float) (hash >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
        return noise * 0.8f * std::exp (-(float) phase / 300.0f);
    }
}

// Checks what a host sees right after loading: description, parameter list and default texts, and
// the bus setup.
TEST (Vst3Host, FindsThePluginWithNameParametersAndBuses)
{
    HostedPlugin plugin;
    EXPECT_EQ (plugin.description.name, "Vembrik");
    EXPECT_EQ (plugin.description.manufacturerName, "TARSIMO_DSP");
    EXPECT_EQ (plugin.description.version, VEMBRIK_VERSION);
    EXPECT_FALSE (plugin.description.isInstrument);

    auto& instance = *plugin.instance;
    const auto& params = instance.getParameters();

    // The VST3 format requires a bypass of its own, which the wrapper appends after ours.
    ASSERT_GE (params.size(), 19);
    ASSERT_LE (params.size(), 20);
    for (int i = 0; i < 19; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), expectedNames[i]) << "index " << i;
        EXPECT_EQ (params[i]->getText (params[i]->getDefaultValue(), 100), expectedDefaultTexts[i]) << expectedNames[i];
    }

    // Two input buses, main and sidechain, and one output; the main input defaults to mono and the
    // output to stereo.
    ASSERT_EQ (instance.getBusCount (true), 2);
    ASSERT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance.getChannelCountOfBus (true, 0), 1);
    EXPECT_EQ (instance.getChannelCountOfBus (false, 0), 2);
}

// With Mix at 0 the output must equal the input shifted by exactly the reported latency, checked
// at two sample rates.
TEST (Vst3Host, DrySignalIsTheInputDelayedByTheReportedLatency)
{
    struct Case { double rate; int expectedLatency; };
    // The latency depends on the sample rate, so each case carries its own expected value.
    for (const auto& c : { Case { 44100.0, 1023 }, Case { 48000.0, 1114 } })
    {
        HostedPlugin plugin (c.rate, 256);
        plugin.setMonoInStereoOut();
        auto* mix = plugin.parameterNamed ("Mix");
        ASSERT_NE (mix, nullptr);
        mix->setValue (0.0f);
        plugin.parameterNamed ("Output")->setValue (1.0f);   // +12 dB must not reach the dry signal

        auto& instance = *plugin.instance;
        instance.prepareToPlay (c.rate, 256);
        // A VST3 plug-in announces a new latency through its host's message thread.
        for (int i = 0; i < 100 && instance.getLatencySamples() != c.expectedLatency; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        const auto latency = instance.getLatencySamples();
        EXPECT_EQ (latency, c.expectedLatency) << c.rate;

        // Two channels to hold the stereo output; only channel 0 gets input, since the main input
        // is mono.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int64_t n = 0;
        int mismatches = 0;
        for (int block = 0; block < 40; ++block)
        {
            buffer.clear();
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, testSignal (n + i));
            instance.processBlock (buffer, midi);

            // The first block carries the parameter change; check from the second on.
            for (int i = 0; block > 0 && i < 256; ++i)
            {
                // Output sample n + i should be the input from latency samples earlier, and 0
                // before the stream began; e.g. with latency 1023 in block 4, i = 0 gives source
                // 1024 - 1023 = 1, and the comparison below is exact.
                const auto source = n + i - latency;
                const auto expected = source >= 0 ? testSignal (source) : 0.0f;
                // Both output channels must carry the mono input.
                for (int ch = 0; ch < 2; ++ch)
                    if (buffer.getSample (ch, i) != expected)
                        ++mismatches;
            }
            n += 256;
        }
        EXPECT_EQ (mismatches, 0) << c.rate;
        instance.releaseResources();
    }
}

// Prepares one instance for each rate and block size in turn, randomizes parameters while
// processing, and counts output that is non-finite, denormal or larger than 64 (about +36 dB).
TEST (Vst3Host, PrepareReleaseAndProcessLikeAValidator)
{
    HostedPlugin plugin;
    plugin.setMonoInStereoOut();
    auto& instance = *plugin.instance;
    // A fixed seed makes the parameter sequence, and so any failure, repeatable.
    std::mt19937 random (20261211);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::MidiBuffer midi;
    int64_t n = 0;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int blockSize : { 1, 2, 17, 64, 512, 1000, 2048 })
        {
            instance.prepareToPlay (rate, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            int bad = 0;

            // About 8192 samples per combination but at least four blocks: 8192 blocks of 1
            // sample, 8 of 1000, 4 of 2048.
            const int blocks = juce::jmax (4, 8192 / blockSize);
            for (int block = 0; block < blocks; ++block)
            {
                // Every third block, the plug-in's own 19 parameters get random normalized values;
                // the host's extra bypass at index 19 is left alone.
                if (block % 3 == 0)
                    for (int i = 0; i < 19; ++i)
                        instance.getParameters()[i]->setValue (unit (random));

                // The second channel carries no input in this layout: fill it
                // with garbage that must never come out again.
                for (int i = 0; i < blockSize; ++i)
                {
                    buffer.setSample (0, i, testSignal (n + i));
                    buffer.setSample (1, i, std::numeric_limits<float>::quiet_NaN());
                }
                instance.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto x = buffer.getSample (ch, i);
                        if (! std::isfinite (x) || isSubnormal (x) || std::abs (x) > 64.0f)
                            ++bad;
                    }
                n += blockSize;
            }

            EXPECT_EQ (bad, 0) << rate << " Hz, block " << blockSize;
            instance.releaseResources();
        }
    }
}

// Parameters set at random on one instance, saved through the host and loaded into a second
// instance must show the same text.
TEST (Vst3Host, StateSavedAndRestoredThroughTheHostKeepsParameters)
{
    HostedPlugin first;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    const auto& params = first.instance->getParameters();
    for (int i = 0; i < 19; ++i)
        params[i]->setValue (unit (random));

    // Let the controller and processor agree before reading the state back.
    first.instance->prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    // One processed block between setting and saving.
    first.instance->processBlock (buffer, midi);

    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    HostedPlugin second;
    // The second instance is loaded from the same bundle, so its parameter list should match the
    // first.
    second.instance->setStateInformation (state.getData(), (int) state.getSize());

    const auto& a = first.instance->getParameters();
    const auto& b = second.instance->getParameters();
    ASSERT_EQ (a.size(), b.size());
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ (a[i]->getText (a[i]->getValue(), 100), b[i]->getText (b[i]->getValue(), 100)) << a[i]->getName (100);
}

// A project whose stored state was not written by us: nested 60,000 deep, it
// once overflowed the stack of the host that restored it. The instance
// refuses it, keeps what it had and goes on working.
TEST (Vst3Host, AHostileStateIsRefusedAndTheInstanceGoesOn)
{
    HostedPlugin plugin;
    auto* mix = plugin.parameterNamed ("Mix");
    ASSERT_NE (mix, nullptr);
    // A Mix of 0.25 marks the state the instance had, checked after the hostile load.
    mix->setValue (0.25f);
    plugin.instance->prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin.instance->processBlock (buffer, midi);

    // The host's state with the plug-in's own block swapped for the hostile one.
    juce::MemoryBlock hostState;
    plugin.instance->getStateInformation (hostState);
    // The host's state is XML in JUCE's binary wrapper; its IComponent child holds the plug-in's
    // own block as base64 text.
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock original;
    ASSERT_TRUE (original.fromBase64Encoding (component->getAllSubText().trim()));
    ASSERT_GT (original.getSize(), 8u);
    // The first four bytes must match the plug-in's marker before its block is replaced, so the
    // test alters the right data.
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (original.getData()), 4), "VC2!") << "the block is the plug-in's own state";
    juce::MemoryBlock hostile;
    // The 8-byte header from copyXmlToBinary is kept and its length field at bytes 4-7 is
    // overwritten below for the new text.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<PARAMETERS/>"), hostile);   // the wrapper's frame, then the text
    // 60,000 nested empty elements, 420,025 characters in all.
    const auto deep = "<PARAMETERS>" + juce::String::repeatedString ("<a>", 60000) + juce::String::repeatedString ("</a>", 60000) + "</PARAMETERS>";
    hostile.setSize (8);
    hostile.append (deep.toRawUTF8(), deep.getNumBytesAsUTF8() + 1);
    // The length counts the terminating null byte appended above.
    const auto length = (uint32_t) (deep.getNumBytesAsUTF8() + 1);
    hostile.copyFrom (&length, 4, 4);
    component->deleteAllTextElements();
    component->addTextElement (hostile.toBase64Encoding());
    juce::MemoryBlock modified;
    // Re-wraps the edited XML the way the host stores its state.
    juce::AudioProcessor::copyXmlToBinary (*xml, modified);

    plugin.instance->setStateInformation (modified.getData(), (int) modified.getSize());
    EXPECT_NEAR (mix->getValue(), 0.25f, 1.0e-3f) << "the parameters it had stay";
    buffer.clear();
    // A single impulse at sample 10; the refused load must leave both output channels finite.
    buffer.setSample (0, 10, 0.5f);
    plugin.instance->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (ch, 0, 64)));
}
