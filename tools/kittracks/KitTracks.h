#pragma once

#include "samples/HydrogenKit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vembrik::kittracks
{

// Close-mic tracks mixed from a recorded kit's samples, with every stroke's
// first sample known: material to judge the trigger on real drums.

// One instrument's layers, decoded at the track's rate, mixed to mono and
// trimmed to where the sound starts, softest first.
struct DrumSound
{
    juce::String instrument;
    struct Layer
    {
        std::vector<float> samples;
        float peak = 0;
        float minVelocity = 0, maxVelocity = 1;
    };
    std::vector<Layer> layers;
    float loudestPeak = 0;

    // The layer a stroke `db` below the instrument's loudest plays (velocity
    // read as 1 + db / 40, the kit's own ranges), and its gain so that the
    // stroke's peak lies `db` below the loudest layer's.
    std::pair<const Layer*, float> strokeAt (float db) const;
};

// Everything before this level below a layer's peak is the recording's silence.
constexpr float soundStartDb = -40.0f;
constexpr double longestSampleSeconds = 3.0;

// nullopt when not one layer decodes.
std::optional<DrumSound> loadDrumSound (const KitInstrument& instrument, double sampleRate);

enum class EventKind { stroke, bleed };

struct TruthEvent
{
    int64_t sample = 0;         // the first sample of the placed sound
    EventKind kind = EventKind::stroke;
    float levelDb = 0;          // its peak against the drum's loudest stroke
};

// A track being mixed: sounds placed at sample positions, noise added.
class TrackMix
{
public:
    TrackMix (double sampleRate, double seconds, uint32_t seed);

    // A stroke `db` below the sound's loudest; false (and nothing placed)
    // past the end of the track.
    bool addStroke (const DrumSound& sound, double seconds, float db);

    // Another drum heard from afar: `db` below its own loudest stroke as its
    // own microphone hears it, delayed by `delayMs` and dulled by a one-pole
    // low-pass at `cutoffHz`.
    bool addBleed (const DrumSound& sound, double seconds, float db, float delayMs, float cutoffHz);

    // Steady white noise whose RMS is `rmsDb` below the loudest stroke's peak,
    // low-passed at `cutoffHz` (0: none).
    void addNoise (float rmsDb, float cutoffHz);

    double sampleRate() const noexcept               { return rate; }
    double seconds() const noexcept                  { return (double) audio.getNumSamples() / rate; }
    const juce::AudioBuffer<float>& buffer() const   { return audio; }
    std::vector<TruthEvent> truth() const;           // in time order

    // The loudest stroke's peak in the track, −3 dB of full scale, as a
    // close microphone is recorded.
    static constexpr float loudestPeak = 0.708f;

private:
    void place (const DrumSound::Layer& layer, int64_t at, float gain, float cutoffHz);

    double rate;
    juce::AudioBuffer<float> audio;
    std::vector<TruthEvent> events;
    std::mt19937 random;
};

juce::String eventKindName (EventKind kind);

} // namespace vembrik::kittracks
