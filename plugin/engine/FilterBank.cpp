#include "engine/FilterBank.h"

namespace vembrik
{

void FilterPair::setCutoff (Kind kind, double sampleRate, float cutoffHz) noexcept
{
    // The bilinear design breaks down at and above half the rate (20 kHz at
    // 32 kHz would give an unstable section): keep the corner just below it.
    const auto highestHz = (float) (sampleRate * 0.49);
    const auto hz = juce::jlimit (1.0f, juce::jmax (1.0f, highestHz), cutoffHz);

    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto raw = kind == Kind::highPass ? Design::makeHighPass (sampleRate, hz) : Design::makeLowPass (sampleRate, hz);

    // b0 b1 b2 a0 a1 a2, normalised by a0 as the framework does
    const auto a0Inverse = raw[3] != 0.0f ? 1.0f / raw[3] : 0.0f;
    coefficients = { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse, raw[5] * a0Inverse };
}

void FilterBank::prepare (double rate, float highPassHz, float lowPassHz) noexcept
{
    using K = FilterPair::Kind;
    setHighPass (rate, highPassHz);
    setLowPass (rate, lowPassHz);
    rumbleHighPass.setCutoff (K::highPass, rate, rumbleHz);
    lowBandLowPass.setCutoff (K::lowPass, rate, lowBandHz);
    midBandHighPass.setCutoff (K::highPass, rate, midBandLowHz);
    midBandLowPass.setCutoff (K::lowPass, rate, midBandHighHz);
    highBandHighPass.setCutoff (K::highPass, rate, highBandHz);

    for (auto* f : { &inputHighPass, &inputLowPass, &rumbleHighPass, &keyHighPass, &keyLowPass,
                     &lowBandLowPass, &midBandHighPass, &midBandLowPass, &highBandHighPass })
        f->reset();
}

void FilterBank::setHighPass (double rate, float hz) noexcept
{
    inputHighPass.setCutoff (FilterPair::Kind::highPass, rate, hz);
    keyHighPass.setCutoff (FilterPair::Kind::highPass, rate, hz);
}

void FilterBank::setLowPass (double rate, float hz) noexcept
{
    inputLowPass.setCutoff (FilterPair::Kind::lowPass, rate, hz);
    keyLowPass.setCutoff (FilterPair::Kind::lowPass, rate, hz);
}

void FilterBank::resetKeyAndBands() noexcept
{
    for (auto* f : { &keyHighPass, &keyLowPass, &lowBandLowPass, &midBandHighPass, &midBandLowPass, &highBandHighPass })
        f->reset();
}

} // namespace vembrik
