/*
 * Measures the track around an onset from a mono mix of its channels. The constructor averages the
 * channels, takes a noise floor as the tenth-percentile peak of its 10 ms stretches, and fixes the
 * FFT size and each half-octave band's bins once. measure then uses peakBetween for the hit's peak
 * and rise, and bandEnergies for the 30 ms spectra at and before the onset. spectralShape and
 * shapeDistance turn such spectra into loudness-free shapes and compare them.
 */
#include "OnsetEvidence.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vembrik::render
{

namespace
{
    constexpr float lowestBandHz = 40.0f;
    constexpr float shapeRangeDb = 40.0f;
    constexpr float silenceDb = -140.0f;

    // Zero and negative levels map to -140 dB.
    float decibels (float level)    { return level > 0.0f ? 20.0f * std::log10 (level) : silenceDb; }

    int64_t samplesOf (double seconds, double rate)     { return (int64_t) std::lround (seconds * rate); }
}

TrackSignal::TrackSignal (const DecodedAudio& audio)
    : mono ((size_t) audio.samples.getNumSamples()), rate (audio.sampleRate)
{
    const auto channels = audio.samples.getNumChannels();
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* in = audio.samples.getReadPointer (ch);
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += in[i] / (float) channels;
    }

    // A track shorter than one stretch keeps floorDb at -140.
    const auto window = std::max<int64_t> (1, samplesOf (OnsetWindows::floorWindowSeconds, rate));
    std::vector<float> peaks;
    for (int64_t start = 0; start + window <= (int64_t) mono.size(); start += window)
        peaks.push_back (peakBetween (start, start + window));
    if (! peaks.empty())
    {
        // The peak at index size/10 in sorted order, as a full sort would place it.
        const auto tenth = peaks.begin() + (std::ptrdiff_t) (peaks.size() / 10);
        std::nth_element (peaks.begin(), tenth, peaks.end());
        floorDb = decibels (*tenth);
    }

    const auto spectrumSamples = samplesOf (OnsetWindows::spectrumSeconds, rate);
    // The smallest power of two that holds 30 ms: 1 440 samples at 48 kHz give 2 048, order 11.
    while ((int64_t) 1 << fftOrder < spectrumSamples)
        ++fftOrder;
    const auto size = 1 << fftOrder;
    for (int b = 0; b < spectrumBands; ++b)
    {
        // Band b runs from 40 × 2^(b/2) Hz to √2 times that; band 17 spans about 14.5 to 20.5 kHz.
        const auto lo = lowestBandHz * std::pow (2.0f, (float) b / 2.0f), hi = lo * std::sqrt (2.0f);
        // Bins whose frequency k × rate / size lies in [lo, hi): at 48 kHz and 2 048 points band 0
        // is bin 2 alone.
        const auto first = (int) std::ceil (lo * (float) size / (float) rate);
        // Capped one past the Nyquist bin; at low rates top bands can be empty, and max keeps
        // first no greater than end.
        const auto end = std::min (size / 2 + 1, (int) std::ceil (hi * (float) size / (float) rate));
        bandBins.emplace_back (first, std::max (first, end));
    }
}

float TrackSignal::peakBetween (int64_t first, int64_t end) const
{
    // Both ends are clamped into the track with end not before first, so spans outside it or
    // reversed give 0.
    first = std::clamp<int64_t> (first, 0, (int64_t) mono.size());
    end = std::clamp<int64_t> (end, first, (int64_t) mono.size());
    float peak = 0.0f;
    for (auto i = first; i < end; ++i)
        peak = std::max (peak, std::abs (mono[(size_t) i]));
    return peak;
}

BandSpectrum TrackSignal::bandEnergies (int64_t first) const
{
    const auto length = samplesOf (OnsetWindows::spectrumSeconds, rate);
    const auto size = 1 << fftOrder;
    // Twice the FFT size, as JUCE's real-only transform needs; samples not written stay 0, padding
    // the 30 ms up to size and past the track's edges.
    std::vector<float> buffer ((size_t) size * 2);
    for (int64_t i = 0; i < length; ++i)
    {
        const auto at = first + i;
        if (at < 0 || at >= (int64_t) mono.size())
            continue;
        // Hann window over the stretch.
        const auto w = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (length - 1));
        buffer[(size_t) i] = w * mono[(size_t) at];
    }
    juce::dsp::FFT fft (fftOrder);
    // With only non-negative frequencies asked for, bin k comes back as real and imaginary parts
    // at 2k and 2k + 1.
    fft.performRealOnlyForwardTransform (buffer.data(), true);

    BandSpectrum energy {};
    for (int b = 0; b < spectrumBands; ++b)
        for (int k = bandBins[(size_t) b].first; k < bandBins[(size_t) b].second; ++k)
            energy[(size_t) b] += buffer[(size_t) (2 * k)] * buffer[(size_t) (2 * k)] + buffer[(size_t) (2 * k + 1)] * buffer[(size_t) (2 * k + 1)];
    return energy;
}

OnsetMeasures TrackSignal::measure (int64_t onset) const
{
    OnsetMeasures m;
    const auto after = peakBetween (onset, onset + samplesOf (OnsetWindows::afterSeconds, rate));
    const auto before = peakBetween (onset - samplesOf (OnsetWindows::beforeFromSeconds, rate),
                                     onset - samplesOf (OnsetWindows::beforeToSeconds, rate));
    m.peakDb = decibels (after);
    // The earlier peak is floored at 1e-7, -140 dB, so silence before a hit gives a finite rise; a
    // -6 dB peak over -46 dB before is a 40 dB rise.
    m.riseDb = m.peakDb - decibels (std::max (before, 1.0e-7f));

    // What starts at the onset: the energy that was not there before, at
    // least a hundredth of what is there now.
    const auto length = samplesOf (OnsetWindows::spectrumSeconds, rate);
    const auto now = bandEnergies (onset);
    // This stretch ends 3 ms before the onset, the same gap the before-peak leaves.
    const auto earlier = bandEnergies (onset - length - samplesOf (OnsetWindows::beforeToSeconds, rate));
    for (size_t b = 0; b < now.size(); ++b)
        m.newEnergy[b] = std::max (now[b] - earlier[b], 0.01f * now[b]);
    return m;
}

BandSpectrum spectralShape (const BandSpectrum& energy)
{
    BandSpectrum shape {};
    // Starting at -140 means that when every band is quieter, the 40 dB floor below is measured
    // from -140, not from the strongest band.
    float strongest = silenceDb;
    for (size_t b = 0; b < energy.size(); ++b)
    {
        // Power in dB; anything at or below 1e-20 is held at -200 dB.
        shape[b] = energy[b] > 1.0e-20f ? 10.0f * std::log10 (energy[b]) : 10.0f * std::log10 (1.0e-20f);
        strongest = std::max (strongest, shape[b]);
    }
    float mean = 0.0f;
    for (auto& s : shape)
    {
        // Bands at 0 and -60 dB become 0 and -40 dB.
        s = std::max (s, strongest - shapeRangeDb);
        mean += s / (float) shape.size();
    }
    for (auto& s : shape)
        s -= mean;
    return shape;
}

float shapeDistance (const BandSpectrum& a, const BandSpectrum& b)
{
    float sum = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs (a[i] - b[i]);
    // The mean absolute difference: shapes apart by +3 dB in half the bands and -3 dB in the rest
    // are 3 apart.
    return sum / (float) a.size();
}

} // namespace vembrik::render
