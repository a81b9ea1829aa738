// Golden renders: the bundled demo and a linked pair through vembrik-render,
// pinned by a hash of the output samples and of the hits CSV.
//
// The stored hashes pin what the current code renders; they are not derived
// from first principles. A change that only restructures code (splitting
// functions, moving state, renaming) must leave them unchanged. Change them
// only with a change that is meant to alter what the engine computes, and
// say so in its commit.
#include "DrumTrack.h"
#include "Fnv1aHash.h"
#include "SampleFolder.h"

#include <gtest/gtest.h>

#ifndef VEMBRIK_RENDER_PATH
 #error "VEMBRIK_RENDER_PATH must name the built vembrik-render"
#endif

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    juce::String hex (uint64_t v)
    {
        return juce::String::toHexString ((juce::int64) v).paddedLeft ('0', 16);
    }

    // The shape and every sample's bit pattern, channel by channel.
    juce::String hashOfSamples (const juce::File& wavFile)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
        if (reader == nullptr)
            return "unreadable " + wavFile.getFileName();

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        Fnv1a h;
        h.add ((uint32_t) audio.getNumChannels());
        h.add ((uint32_t) audio.getNumSamples());
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                uint32_t bits;
                const auto sample = audio.getSample (ch, i);
                std::memcpy (&bits, &sample, sizeof (bits));
                h.add (bits);
            }
        return hex (h.value);
    }

    juce::String hashOfText (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return "unreadable " + file.getFileName();
        Fnv1a h;
        h.addBytes (bytes.getData(), bytes.getSize());
        return hex (h.value);
    }

    int render (const juce::StringArray& arguments, juce::String& output)
    {
        juce::ChildProcess process;
        juce::StringArray command { VEMBRIK_RENDER_PATH };
        command.addArray (arguments);
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;
        output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return (int) process.getExitCode();
    }

    struct Golden
    {
        const char* what;
        juce::File file;
        bool isAudio;
        const char* expected;
    };

    void expectGolden (const std::vector<Golden>& table)
    {
        for (const auto& g : table)
            EXPECT_EQ (g.isAudio ? hashOfSamples (g.file) : hashOfText (g.file), juce::String (g.expected)) << g.what;
    }

    juce::AudioBuffer<float> scaledHit (drums::Drum drum, float gain, uint32_t seed)
    {
        const auto samples = drums::synthesizeHit (drum, 48000.0, seed);
        return bufferOf (1, (int) samples.size(), [&] (int, int i) { return gain * samples[(size_t) i]; });
    }
}

// The demo: a velocity-tagged snare set with round-robin rows, played by a
// snare track with dynamics, a flam and kick bleed.
TEST (GoldenRender, TheDemoRendersAsPinned)
{
    SampleFolder f;
    const auto demo = f.folder.getChildFile ("demo");
    juce::String output;
    ASSERT_EQ (render ({ "--demo", demo.getFullPathName() }, output), 0) << output;
    EXPECT_TRUE (output.contains ("17 hits played, 5 columns x 3 rows")) << output;

    expectGolden ({
        { "demo output samples", demo.getChildFile ("output.wav"), true, "758104cbf82f18aa" },
        { "demo hits", demo.getChildFile ("hits.csv"), false, "3661def4d7cd57c5" },
    });
}

// Two linked tracks that bleed into each other: the kick plays untagged files
// grouped by loudness, the snare a mix of tagged and untagged files, with the
// velocity shaped and blocks that split into a full and a partial chunk.
TEST (GoldenRender, ALinkedPairRendersAsPinned)
{
    SampleFolder f;
    const double rate = 48000.0;
    drums::TrackSpec kick, snare;
    kick.length = snare.length = (int64_t) (3.0 * rate);
    kick.noiseLevel = snare.noiseLevel = 0.001f;
    kick.seed = 7;
    snare.seed = 8;
    const auto kicks = drums::evenlySpacedHits (rate, 0.125, 0.375, 7, { 0.95f, 0.5f, 0.75f, 0.3f }, drums::Drum::kick);
    const auto snares = drums::evenlySpacedHits (rate, 0.3, 0.375, 7, { 0.6f, 0.9f, 0.35f }, drums::Drum::snare);
    kick.hits = kicks;
    snare.hits = snares;
    for (auto h : snares)
        kick.hits.push_back ({ h.position + 6, 0.3f * h.gain, drums::Drum::snare });
    for (auto h : kicks)
        snare.hits.push_back ({ h.position + 6, 0.3f * h.gain, drums::Drum::kick });

    const auto kickIn = f.write ("kick.wav", drums::renderTrack (kick), rate);
    const auto snareIn = f.write ("snare.wav", drums::renderTrack (snare), rate);

    // Loudness groups for the kick; a tagged file among untagged ones for the snare.
    const std::pair<const char*, float> kickFiles[] = { { "kick_a.wav", 0.1f }, { "kick_b.wav", 0.11f }, { "kick_c.wav", 0.3f },
                                                        { "kick_d.wav", 0.33f }, { "kick_e.wav", 0.9f } };
    uint32_t seed = 100;
    for (const auto& [name, gain] : kickFiles)
        f.write (juce::String ("kicks/") + name, scaledHit (drums::Drum::kick, gain, ++seed), rate);
    f.write ("snares/snare_v1.wav", scaledHit (drums::Drum::snare, 0.5f, 201), rate);
    f.write ("snares/snare_soft.wav", scaledHit (drums::Drum::snare, 0.2f, 202), rate);
    f.write ("snares/snare_hard.wav", scaledHit (drums::Drum::snare, 0.85f, 203), rate);

    auto path = [&] (const char* name) { return f.folder.getChildFile (name).getFullPathName(); };
    juce::String output;
    ASSERT_EQ (render ({ "--link", "--block", "300", "--set", "detail=0.6", "--set", "leveling=0.4",
                         "--set", "velocityCurve=0.3", "--set", "mix=0.8", "--set", "output=-2",
                         "--track-samples", "1:" + path ("kicks"), "--track-samples", "2:" + path ("snares"),
                         "--track", kickIn.getFullPathName() + ":" + path ("kick-out.wav") + ":" + path ("kick.csv"),
                         "--track", snareIn.getFullPathName() + ":" + path ("snare-out.wav") + ":" + path ("snare.csv") },
                       output), 0) << output;
    // Five files in three loudness groups; three files in mixed mode, one per column.
    EXPECT_TRUE (output.contains ("track 1: 7 hits played, 3 columns x 2 rows")) << output;
    EXPECT_TRUE (output.contains ("track 2: 7 hits played, 3 columns x 1 rows")) << output;

    expectGolden ({
        { "kick output samples", f.folder.getChildFile ("kick-out.wav"), true, "a9b07e8cca39d0eb" },
        { "kick hits", f.folder.getChildFile ("kick.csv"), false, "51375cef8b3db76b" },
        { "snare output samples", f.folder.getChildFile ("snare-out.wav"), true, "3805348ef853c4df" },
        { "snare hits", f.folder.getChildFile ("snare.csv"), false, "af39cf1ca2b6ed33" },
    });
}
