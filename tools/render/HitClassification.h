#pragma once

#include "OfflineHost.h"

namespace vembrik::render
{

// What an event found at the deepest setting most likely is.
enum class HitKind
{
    stroke,     // sounds like the loudest hits of the track
    bleed,      // sounds unlike them: another drum heard through this microphone
    noise       // hardly above the track's noise floor
};

struct AnalysedEvent
{
    int64_t onsetSample = 0;
    float levelDb = 0;          // the hit's level as the engine measured it
    float brightness = 0;       // see `brightnessAt`
    HitKind kind = HitKind::stroke;
};

struct EventCensus
{
    std::vector<AnalysedEvent> events;      // in time order
    float noiseFloorDb = -200.0f;
    float referenceBrightness = 0.0f;
    int strokes = 0, bleed = 0, noise = 0;

    // The event within `tolerance` samples of `onsetSample`, or -1.
    int find (int64_t onsetSample, int64_t tolerance) const;
};

// Two measures that set bleed and noise apart from the strokes.
namespace HitClassification
{
    // The first 10 ms after an onset are this much brighter or duller than the
    // loudest hits' before an event counts as another drum: a factor of two is
    // an octave in the mean frequency the measure follows.
    constexpr float bleedBrightnessRatio = 2.0f;

    // Events less than this far above the noise floor count as noise.
    constexpr float noiseMarginDb = 6.0f;

    // The loudest quarter of the events sets the reference sound.
    constexpr float referenceShare = 0.25f;
}

// sqrt (Σ (x[n] − x[n−1])² / Σ x²) over the 10 ms from `onsetSample` of the
// channels' sum: about 2 sin (π f / rate) for a tone of f Hz, √2 for white
// noise, so it rises with how bright the start of a hit is.
float brightnessAt (const juce::AudioBuffer<float>& track, double sampleRate, int64_t onsetSample);

// The level that 10 % of the track's 10 ms stretches stay below (their peaks), in dB.
float noiseFloorDb (const juce::AudioBuffer<float>& track, double sampleRate);

// Measures and sorts the hits that fired at the deepest setting.
EventCensus classifyEvents (const std::vector<RenderedHit>& hits, const juce::AudioBuffer<float>& track, double sampleRate);

} // namespace vembrik::render
