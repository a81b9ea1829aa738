/*
 * Builds drum-kit test material. loadDrumSound decodes each layer file of a kit instrument into a
 * trimmed mono layer, and TrackMix mixes chosen layers into one mono buffer. strokeAt maps a level
 * in dB to a velocity layer and to a gain that evens out the layers' loudness. addStroke and
 * addBleed place that layer, a bleed being delayed and optionally low-passed, and each records a
 * truth event. addNoise adds low-passed noise at a requested RMS, and truth returns the events
 * sorted by sample.
 */
#include "KitTracks.h"

#include "samples/SampleFiles.h"

#include <algorithm>
#include <cmath>

namespace vembrik::kittracks
{

namespace
{
    float gainOf (float db)     { return std::pow (10.0f, db / 20.0f); }

    // Mono, from the first sample within `soundStartDb` of the peak, at most
    // `longestSampleSeconds` long with a 20 ms fade at a cut.
    std::vector<float> trimmedMono (const juce::AudioBuffer<float>& buffer, double rate, float gain)
    {
        std::vector<float> mono ((size_t) buffer.getNumSamples());
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                mono[(size_t) i] += buffer.getSample (ch, i) * gain / (float) buffer.getNumChannels();

        float peak = 0;
        for (auto x : mono)
            peak = std::max (peak, std::abs (x));
        // The sound starts at the first sample at or above the peak lowered by soundStartDb. For
        // an all-zero buffer the threshold is 0, so nothing is erased.
        const auto start = std::find_if (mono.begin(), mono.end(), [&] (float x) { return std::abs (x) >= peak * gainOf (soundStartDb); });
        mono.erase (mono.begin(), start);

        const auto longest = (size_t) (longestSampleSeconds * rate);
        if (mono.size() > longest)
        {
            const auto fade = (size_t) (0.020 * rate);
            mono.resize (longest);
            // A linear fade over the last 20 ms, 960 samples at 48 kHz, reaching 0 at the final
            // sample (i 0).
            for (size_t i = 0; i < fade; ++i)
                mono[longest - 1 - i] *= (float) i / (float) fade;
        }
        return mono;
    }
}

std::pair<const DrumSound::Layer*, float> DrumSound::strokeAt (float db) const
{
    // 0 dB maps to velocity 1, −20 dB to 0.5, and −40 dB or lower to 0.
    const auto velocity = std::clamp (1.0f + db / 40.0f, 0.0f, 1.0f);
    const Layer* chosen = &layers.front();
    // The last layer in list order whose minVelocity is reached wins; below every minimum the
    // first layer is used. layers must not be empty.
    for (const auto& l : layers)
        if (velocity >= l.minVelocity)
            chosen = &l;
    // Dividing by the chosen layer's peak makes its placed peak gainOf(db) × loudestPeak. At −6
    // dB, with loudest 0.8 and chosen peak 0.4, the gain is ≈ 0.501 × 0.8 / 0.4 ≈ 1.0. The floor
    // avoids a division by zero.
    return { chosen, gainOf (db) * loudestPeak / std::max (chosen->peak, 1.0e-9f) };
}

std::optional<DrumSound> loadDrumSound (const KitInstrument& instrument, double sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    DrumSound sound { instrument.name, {}, 0.0f };
    for (const auto& kitLayer : instrument.layers)
    {
        const auto decoded = decodeSampleFile (kitLayer.file, formats, sampleRate);
        // Layers that fail to decode or are silent are skipped. An instrument left with no layers
        // gives nullopt.
        if (! decoded)
            continue;
        DrumSound::Layer layer { trimmedMono (decoded->buffer, sampleRate, kitLayer.gain), 0.0f, kitLayer.minVelocity, kitLayer.maxVelocity };
        for (auto x : layer.samples)
            layer.peak = std::max (layer.peak, std::abs (x));
        if (layer.peak <= 0.0f)
            continue;
        sound.loudestPeak = std::max (sound.loudestPeak, layer.peak);
        sound.layers.push_back (std::move (layer));
    }
    if (sound.layers.empty())
        return std::nullopt;
    return sound;
}

TrackMix::TrackMix (double sampleRate, double seconds, uint32_t seed)
    : rate (sampleRate), audio (1, (int) std::lround (seconds * sampleRate)), random (seed)
{
    audio.clear();
}

void TrackMix::place (const DrumSound::Layer& layer, int64_t at, float gain, float cutoffHz)
{
    // One-pole low-pass: y += c (x − y), c = 1 − e^(−2π fc / rate).
    const auto c = cutoffHz > 0.0f ? 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * cutoffHz / (float) rate) : 1.0f;
    auto* out = audio.getWritePointer (0);
    // The filter state starts at 0 for each placement, and the loop stops at the end of the
    // buffer.
    float y = 0;
    for (size_t i = 0; i < layer.samples.size() && at + (int64_t) i < audio.getNumSamples(); ++i)
    {
        y += c * (layer.samples[i] - y);
        out[at + (int64_t) i] += gain * y;
    }
}

bool TrackMix::addStroke (const DrumSound& sound, double seconds, float db)
{
    const auto at = (int64_t) std::lround (seconds * rate);
    // A time outside the buffer returns false and records no event.
    if (at < 0 || at >= audio.getNumSamples())
        return false;
    const auto [layer, gain] = sound.strokeAt (db);
    // The stroke gain is scaled again by this mix's own loudestPeak.
    place (*layer, at, gain * loudestPeak, 0.0f);
    events.push_back ({ at, EventKind::stroke, db });
    return true;
}

bool TrackMix::addBleed (const DrumSound& sound, double seconds, float db, float delayMs, float cutoffHz)
{
    // The delay moves both the placement and the recorded event; 1 s plus 2 ms at 48 kHz is sample
    // 48096.
    const auto at = (int64_t) std::lround ((seconds + delayMs / 1000.0) * rate);
    if (at < 0 || at >= audio.getNumSamples())
        return false;
    const auto [layer, gain] = sound.strokeAt (db);
    place (*layer, at, gain * loudestPeak, cutoffHz);
    events.push_back ({ at, EventKind::bleed, db });
    return true;
}

void TrackMix::addNoise (float rmsDb, float cutoffHz)
{
    // Uniform noise on ±a has RMS a / √3.
    const auto amplitude = std::sqrt (3.0f) * gainOf (rmsDb) * loudestPeak;
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    const auto c = cutoffHz > 0.0f ? 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * cutoffHz / (float) rate) : 1.0f;
    // The low-pass takes away power; make it up so the RMS stays as asked
    // (a one-pole's white-noise power gain is c / (2 − c)).
    const auto makeUp = std::sqrt ((2.0f - c) / c);
    auto* out = audio.getWritePointer (0);
    float y = 0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // Draws from the member generator seeded in the constructor, so the same seed gives the
        // same noise.
        y += c * (uniform (random) - y);
        out[i] += makeUp * y;
    }
}

std::vector<TruthEvent> TrackMix::truth() const
{
    auto sorted = events;
    // A stable sort, so events on the same sample keep their insertion order; the member events
    // list is not reordered.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const TruthEvent& a, const TruthEvent& b) { return a.sample < b.sample; });
    return sorted;
}

juce::String eventKindName (EventKind kind)
{
    // Any kind other than stroke is named bleed.
    return kind == EventKind::stroke ? "stroke" : "bleed";
}

} // namespace vembrik::kittracks
