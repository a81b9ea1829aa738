#pragma once

#include <juce_dsp/juce_dsp.h>

namespace vembrik
{

// Two second-order Butterworth sections (Q = 1/√2) with shared coefficients,
// one for channel index 0 and one for index 1 (higher indexes use index 1).
class FilterPair
{
public:
    enum class Kind { highPass, lowPass };

    FilterPair();

    // Writes new coefficients into the existing object, so a cutoff change on
    // the audio thread allocates nothing; the filters' state is kept.
    void setCutoff (Kind kind, double sampleRate, float cutoffHz) noexcept;
    void reset() noexcept;

    float process (int channel, float x) noexcept     { return filters[channel > 0 ? 1 : 0].processSample (x); }

    const juce::dsp::IIR::Coefficients<float>& getCoefficients() const noexcept   { return *coefficients; }

private:
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    juce::dsp::IIR::Filter<float> filters[2];
};

// The detection path's filters; the dry path is never filtered.
struct FilterBank
{
    static constexpr float rumbleHz = 28.0f;
    static constexpr float lowBandHz = 180.0f;
    static constexpr float midBandLowHz = 140.0f;
    static constexpr float midBandHighHz = 2200.0f;
    static constexpr float highBandHz = 1800.0f;

    FilterPair inputHighPass, inputLowPass, rumbleHighPass;
    FilterPair keyHighPass, keyLowPass;
    FilterPair lowBandLowPass, midBandHighPass, midBandLowPass, highBandHighPass;

    void prepare (double sampleRate, float highPassHz, float lowPassHz) noexcept;
    void setHighPass (double sampleRate, float hz) noexcept;
    void setLowPass (double sampleRate, float hz) noexcept;

    // The filters the transport-start reset clears; the input path keeps its state.
    void resetKeyAndBands() noexcept;
};

} // namespace vembrik
