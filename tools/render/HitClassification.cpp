/*
 * Sorts the hits the engine fired into strokes, bleed and noise by measuring the rendered track
 * around each onset. classifyEvents takes the track's noise floor from noiseFloorDb and each hit's
 * brightness from brightnessAt. It then takes a reference brightness from the loudest hits and
 * labels each event against the floor and that reference, counting the labels as it goes.
 * EventCensus::find looks events up by onset with a binary search, which needs the events sorted
 * by onset.
 */
#include "HitClassification.h"

#include <algorithm>
#include <cmath>

namespace vembrik::render
{

namespace
{
    constexpr double windowSeconds = 0.010;

    // Never fewer than 2 samples; at 48 kHz the 10 ms window is 480 samples.
    int windowSamples (double rate)     { return std::max (2, (int) std::lround (windowSeconds * rate)); }

    // Levels at or below 1e-10, silence included, come out as -200 dB instead of minus infinity,
    // the same value EventCensus starts its floor at.
    float decibels (float level)        { return 20.0f * std::log10 (std::max (level, 1.0e-10f)); }

    // Sums the channels without dividing by their count; brightnessAt only uses a ratio of sums of
    // squares, in which that factor cancels.
    float mixedSample (const juce::AudioBuffer<float>& track, int index)
    {
        float sum = 0.0f;
        for (int ch = 0; ch < track.getNumChannels(); ++ch)
            sum += track.getSample (ch, index);
        return sum;
    }
}

int EventCensus::find (int64_t onsetSample, int64_t tolerance) const
{
    // Finds the first event at or after onsetSample − tolerance, so it returns the earliest event
    // in the window, not the nearest: with events at 100 and 108, find (105, 5) gives index 0.
    const auto after = std::lower_bound (events.begin(), events.end(), onsetSample - tolerance,
                                         [] (const AnalysedEvent& e, int64_t t) { return e.onsetSample < t; });
    if (after == events.end() || after->onsetSample > onsetSample + tolerance)
        return -1;
    return (int) (after - events.begin());
}

float brightnessAt (const juce::AudioBuffer<float>& track, double rate, int64_t onsetSample)
{
    // An onset before the track reads from sample 0, and one past its end gives an empty window
    // and brightness 0.
    const auto first = (int) std::clamp<int64_t> (onsetSample, 0, track.getNumSamples());
    const auto end = std::min (track.getNumSamples(), first + windowSamples (rate));
    double energy = 0.0, changeEnergy = 0.0;
    // The sample just before the window seeds the first difference, so an abrupt start counts its
    // jump; at the track's start that sample is taken as silence.
    auto previous = first > 0 ? mixedSample (track, first - 1) : 0.0f;
    for (int i = first; i < end; ++i)
    {
        const auto x = mixedSample (track, i);
        energy += (double) x * x;
        changeEnergy += (double) (x - previous) * (x - previous);
        previous = x;
    }
    // A silent window scores 0 instead of dividing by zero.
    return energy > 0.0 ? (float) std::sqrt (changeEnergy / energy) : 0.0f;
}

float noiseFloorDb (const juce::AudioBuffer<float>& track, double rate)
{
    const auto window = windowSamples (rate);
    std::vector<float> peaks;
    // Non-overlapping windows; a last stretch shorter than a window is left out, so a track under
    // 10 ms has no peaks.
    for (int start = 0; start + window <= track.getNumSamples(); start += window)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < track.getNumChannels(); ++ch)
            peak = std::max (peak, track.getMagnitude (ch, start, window));
        peaks.push_back (peak);
    }
    // Without a whole window the floor is -200 dB.
    if (peaks.empty())
        return decibels (0.0f);

    // nth_element puts at index size/10 the value a full sort would: with 25 stretches, the
    // third-quietest peak.
    const auto tenth = peaks.begin() + (std::ptrdiff_t) (peaks.size() / 10);
    std::nth_element (peaks.begin(), tenth, peaks.end());
    return decibels (*tenth);
}

EventCensus classifyEvents (const std::vector<RenderedHit>& hits, const juce::AudioBuffer<float>& track, double rate)
{
    EventCensus census;
    census.noiseFloorDb = noiseFloorDb (track, rate);
    for (const auto& h : hits)
        census.events.push_back ({ h.onsetSample, decibels (h.level), brightnessAt (track, rate, h.onsetSample), HitKind::stroke });
    if (census.events.empty())
        return census;

    // The median brightness of the loudest quarter.
    auto byLevel = census.events;
    // Loudest first; only the first ceil(0.25 × n) stay, at least one since n > 0: 5 events keep
    // 2.
    std::sort (byLevel.begin(), byLevel.end(), [] (const auto& a, const auto& b) { return a.levelDb > b.levelDb; });
    byLevel.resize ((size_t) std::ceil (HitClassification::referenceShare * (float) byLevel.size()));
    // Median by brightness; with an even count the upper middle one, index 1 of 2.
    std::sort (byLevel.begin(), byLevel.end(), [] (const auto& a, const auto& b) { return a.brightness < b.brightness; });
    census.referenceBrightness = byLevel[byLevel.size() / 2].brightness;

    // A ratio of 2 is one octave: brightness over twice or under half the reference marks bleed.
    const auto allowedOctaves = std::log2 (HitClassification::bleedBrightnessRatio);
    for (auto& e : census.events)
    {
        // Both values are floored at 1e-6 so silent windows give a finite ratio; with both at 0
        // the distance is 0.
        const auto octaves = std::abs (std::log2 (std::max (e.brightness, 1.0e-6f) / std::max (census.referenceBrightness, 1.0e-6f)));
        // Noise wins over bleed: with a floor of -60 dB an event at -57 dB is noise whatever its
        // brightness.
        if (e.levelDb < census.noiseFloorDb + HitClassification::noiseMarginDb)
            e.kind = HitKind::noise;
        else if (octaves > allowedOctaves)
            e.kind = HitKind::bleed;

        census.strokes += e.kind == HitKind::stroke ? 1 : 0;
        census.bleed += e.kind == HitKind::bleed ? 1 : 0;
        census.noise += e.kind == HitKind::noise ? 1 : 0;
    }
    return census;
}

} // namespace vembrik::render
