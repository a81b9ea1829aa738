#pragma once

#include "OfflineHost.h"

#include <array>

namespace vembrik::render
{

// What the track itself says about a moment the detector fired at: how
// loud it is, how much it rises out of what was sounding before, and the
// spectrum of the sound that starts there.
namespace OnsetWindows
{
    constexpr double afterSeconds = 0.010;          // the hit's own peak: its first 10 ms
    constexpr double beforeFromSeconds = 0.030;     // what sounded before: 30 ms …
    constexpr double beforeToSeconds = 0.003;       // … to 3 ms ahead of the onset
    constexpr double spectrumSeconds = 0.030;       // the sound that starts, and the 30 ms before it
    constexpr double floorWindowSeconds = 0.010;    // the noise floor's stretches
}

// Half-octave bands from 40 Hz to 20 kHz: wide enough to be steady over
// 30 ms, narrow enough to tell a kick's body from a snare's or a tom's.
constexpr int spectrumBands = 18;
using BandSpectrum = std::array<float, spectrumBands>;

struct OnsetMeasures
{
    float peakDb = -140;        // largest magnitude in the first 10 ms, dB of full scale
    float riseDb = 0;           // that peak over the largest magnitude 30 to 3 ms before
    BandSpectrum newEnergy {};  // per band, the energy of the 30 ms from the onset less that of the 30 ms before
};

// A track mixed to mono, with the measures taken from it.
class TrackSignal
{
public:
    explicit TrackSignal (const DecodedAudio& audio);

    OnsetMeasures measure (int64_t onsetSample) const;

    // The level that 10 % of the track's 10 ms stretches stay below (their peaks), in dB.
    float noiseFloorDb() const noexcept     { return floorDb; }
    double sampleRate() const noexcept      { return rate; }

private:
    float peakBetween (int64_t first, int64_t end) const;
    BandSpectrum bandEnergies (int64_t first) const;

    std::vector<float> mono;
    double rate;
    float floorDb = -140;
    int fftOrder = 0;
    std::vector<std::pair<int, int>> bandBins;     // first and end FFT bin of each band
};

// A spectrum as a shape: per band in dB, bands more than 40 dB below the
// strongest raised to that, the mean taken off, so that two hits of
// different loudness compare by their balance alone.
BandSpectrum spectralShape (const BandSpectrum& energy);

// The mean distance in dB between two shapes, band by band.
float shapeDistance (const BandSpectrum& a, const BandSpectrum& b);

} // namespace vembrik::render
