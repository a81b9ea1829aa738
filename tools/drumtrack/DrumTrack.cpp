/*
 * Synthesizes drum hits from seeded noise and decaying sines, and mixes them into a mono track
 * over optional background noise. synthesizeHit builds one hit normalised to peak 1, and
 * renderTrack calls it once per hit with a seed that steps from hit to hit. evenlySpacedHits
 * builds the hit list that a TrackSpec carries. All randomness comes from the local Noise
 * generator, so equal inputs always give equal samples.
 */
#include "DrumTrack.h"

#include <cmath>

namespace vembrik::drums
{

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Deterministic white noise in −1…1.
    struct Noise
    {
        // Xorshift state. A zero seed is replaced because a zero state would stay zero forever.
        uint32_t state;
        explicit Noise (uint32_t seed) : state (seed != 0 ? seed : 0x12345678u) {}
        float next()
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Maps the state to about −1…1. The largest state, 4294967295, gives 2.0 − 1 = 1, and
            // the state is never 0.
            return (float) ((double) state / 2147483647.5 - 1.0);
        }
    };

    // Rounds to the nearest sample and never returns less than 1; 0.06 s at 48000 gives 2880.
    int samplesFor (double seconds, double rate)   { return std::max (1, (int) std::lround (seconds * rate)); }

    // Peak 1, so a hit's gain is its peak level.
    void normalise (std::vector<float>& v)
    {
        float peak = 0.0f;
        for (auto x : v)
            peak = std::max (peak, std::abs (x));
        // An all-zero buffer is left as it is, which avoids a division by zero.
        if (peak > 0.0f)
            for (auto& x : v)
                x /= peak;
    }
}

std::vector<float> synthesizeHit (Drum drum, double rate, uint32_t seed)
{
    Noise noise (seed * 2654435761u + 17u);
    std::vector<float> out;

    switch (drum)
    {
        case Drum::click:
            // Returns before normalise, since one sample of 1 already has peak 1.
            out = { 1.0f };
            return out;

        case Drum::noiseBurst:
        {
            out.resize ((size_t) samplesFor (0.06, rate));
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = noise.next() * (float) std::exp (-(double) i / (0.005 * rate));
            // The first sample is forced to be non-zero, so a hit starts at its first sample as
            // Hit's position expects.
            out[0] = 1.0f;
            break;
        }

        case Drum::kick:
        {
            out.resize ((size_t) samplesFor (0.3, rate));
            double phase = 0.0;
            for (size_t i = 0; i < out.size(); ++i)
            {
                const auto t = (double) i / rate;
                const auto frequency = 50.0 + 100.0 * std::exp (-t / 0.03);
                // The phase is accumulated rather than taken as sin(2π f t), so the pitch sweep
                // from 150 Hz toward 50 Hz stays continuous.
                phase += twoPi * frequency / rate;
                const auto body = std::sin (phase) * std::exp (-t / 0.12);
                const auto clickPart = noise.next() * std::exp (-t / 0.002) * 0.5;
                out[i] = (float) (body + clickPart);
            }
            out[0] = 0.6f;
            break;
        }

        case Drum::snare:
        {
            out.resize ((size_t) samplesFor (0.2, rate));
            for (size_t i = 0; i < out.size(); ++i)
            {
                const auto t = (double) i / rate;
                const auto body = std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.05) * 0.6;
                const auto wires = noise.next() * std::exp (-t / 0.04);
                out[i] = (float) (body + wires);
            }
            out[0] = 0.8f;
            break;
        }

        case Drum::tom:
        {
            out.resize ((size_t) samplesFor (0.4, rate));
            for (size_t i = 0; i < out.size(); ++i)
            {
                const auto t = (double) i / rate;
                const auto body = std::sin (twoPi * 110.0 * t + 0.3) * std::exp (-t / 0.15);
                const auto attack = noise.next() * std::exp (-t / 0.003) * 0.4;
                out[i] = (float) (body + attack);
            }
            out[0] = 0.5f;
            break;
        }
    }

    // After this the forced first sample keeps only its ratio to the peak.
    normalise (out);
    return out;
}

juce::AudioBuffer<float> renderTrack (const TrackSpec& spec)
{
    juce::AudioBuffer<float> track (1, (int) spec.length);
    track.clear();
    auto* data = track.getWritePointer (0);

    if (spec.noiseLevel > 0.0f)
    {
        // Seeded from spec.seed, so a given spec always renders the same background.
        Noise noise (spec.seed ^ 0xA5A5A5A5u);
        for (int64_t i = 0; i < spec.length; ++i)
            data[i] = spec.noiseLevel * noise.next();
    }

    uint32_t hitSeed = spec.seed;
    for (const auto& hit : spec.hits)
    {
        // Pre-increment: the first hit uses seed + 1 and each later hit uses the next value, so
        // repeated hits of one drum differ.
        const auto samples = synthesizeHit (hit.drum, spec.sampleRate, ++hitSeed);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto at = hit.position + (int64_t) i;
            // Samples before 0 or past the end are dropped, so a hit may run off either end of the
            // track.
            if (at >= 0 && at < spec.length)
                data[at] += hit.gain * samples[i];
        }
    }
    return track;
}

std::vector<Hit> evenlySpacedHits (double rate, double firstSeconds, double spacingSeconds, int count,
                                   const std::vector<float>& gains, Drum drum)
{
    std::vector<Hit> hits;
    for (int i = 0; i < count; ++i)
        hits.push_back ({ (int64_t) std::llround ((firstSeconds + i * spacingSeconds) * rate),
                          gains.empty() ? 1.0f : gains[(size_t) i % gains.size()], drum });
    return hits;
}

} // namespace vembrik::drums
