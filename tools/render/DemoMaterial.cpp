/*
 * Builds a short synthetic snare track and a matching set of snare samples for the demo mode.
 * create() lays out timed snare strokes, a flam and quiet kick bleed, and copies both kinds of hit
 * into the track description. writeSampleSet() renders five loudness columns of three round-robin
 * snare hits each to WAV files in a folder.
 */
#include "DemoMaterial.h"

#include "OfflineHost.h"

namespace vembrik::render
{

DemoMaterial DemoMaterial::create()
{
    DemoMaterial demo;
    const auto rate = sampleRate;
    // Rounds seconds to the nearest sample; at a rate of 48000, 0.5 s would give 24000.
    auto at = [rate] (double seconds) { return (int64_t) std::llround (seconds * rate); };

    // Two bars of eighth notes at 120 BPM, swelling and falling back.
    const std::vector<float> dynamics { 0.25f, 0.35f, 0.45f, 0.6f, 0.75f, 0.9f, 0.95f, 0.8f,
                                        0.65f, 0.5f, 0.4f, 0.3f, 0.55f, 0.85f, 0.45f, 0.7f };
    for (size_t i = 0; i < dynamics.size(); ++i)
        demo.strokes.push_back ({ at (0.5 + 0.25 * (double) i), dynamics[i], drums::Drum::snare });

    // A flam: a quiet grace note 30 ms before a loud stroke.
    demo.strokes.push_back ({ at (4.75 - 0.03), 0.3f, drums::Drum::snare });
    demo.strokes.push_back ({ at (4.75), 0.9f, drums::Drum::snare });
    // The eighth notes end at 4.25 s and the flam lands at 4.72 and 4.75 s, so sorting by position
    // keeps the strokes in time order.
    std::sort (demo.strokes.begin(), demo.strokes.end(), [] (auto& a, auto& b) { return a.position < b.position; });

    // The kick on the off-beats, heard quietly through the snare microphone.
    for (int i = 0; i < 10; ++i)
        demo.bleed.push_back ({ at (0.625 + 0.5 * i), 0.05f, drums::Drum::kick });

    demo.track.sampleRate = rate;
    demo.track.length = at (5.5);
    demo.track.noiseLevel = 0.0015f;
    demo.track.seed = 2026;
    demo.track.hits = demo.strokes;
    // The bleed is appended after the sorted strokes without sorting again, so the track's hits
    // are not in time order overall.
    demo.track.hits.insert (demo.track.hits.end(), demo.bleed.begin(), demo.bleed.end());
    return demo;
}

juce::Array<juce::File> DemoMaterial::writeSampleSet (const juce::File& folder)
{
    folder.createDirectory();
    juce::Array<juce::File> files;
    const float columnGains[] = { 0.2f, 0.35f, 0.5f, 0.7f, 0.95f };

    for (int v = 1; v <= 5; ++v)
        for (int rr = 1; rr <= 3; ++rr)
        {
            // Each of the 15 hits gets its own seed; for example, column 2 with round robin 3 uses
            // seed 23.
            const auto samples = drums::synthesizeHit (drums::Drum::snare, sampleRate, (uint32_t) (v * 10 + rr));
            juce::AudioBuffer<float> buffer (1, (int) samples.size());
            for (size_t i = 0; i < samples.size(); ++i)
                buffer.setSample (0, (int) i, columnGains[v - 1] * samples[i]);

            const auto file = folder.getChildFile ("demo_snare_v" + juce::String (v) + "_rr" + juce::String (rr) + ".wav");
            // Only files that were written are returned, so a failed write shortens the list
            // instead of stopping the loop.
            if (writeFloatWav (file, buffer, sampleRate))
                files.add (file);
        }
    return files;
}

} // namespace vembrik::render
