#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace vembrik::drums
{

// Synthesized drum material shared by the tests, the renderer's demo and the
// benchmarks, so all three speak about the same signals.
enum class Drum
{
    kick,       // pitch-swept sine with a click, about 0.3 s
    snare,      // noise burst over a 190 Hz body, about 0.2 s
    tom,        // 110 Hz sine with a short attack noise, about 0.4 s
    noiseBurst, // exponentially decaying white noise (5 ms time constant)
    click       // a single full-scale sample
};

// One hit: where it starts (its first non-zero sample), how loud and what.
struct Hit
{
    int64_t position = 0;
    float gain = 1.0f;
    Drum drum = Drum::snare;
};

// One hit of a drum at unit gain, peak about 1, starting at its first sample.
std::vector<float> synthesizeHit (Drum drum, double sampleRate, uint32_t seed = 1);

struct TrackSpec
{
    double sampleRate = 48000.0;
    int64_t length = 48000;
    std::vector<Hit> hits;
    float noiseLevel = 0.0f;    // steady background noise, peak level
    uint32_t seed = 1;
};

// A mono track with every hit mixed in at its position.
juce::AudioBuffer<float> renderTrack (const TrackSpec& spec);

// Hits every `spacingSeconds` from `firstSeconds`, cycling through `gains`.
std::vector<Hit> evenlySpacedHits (double sampleRate, double firstSeconds, double spacingSeconds, int count,
                                   const std::vector<float>& gains, Drum drum);

} // namespace vembrik::drums
