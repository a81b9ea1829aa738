#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace vembrik
{

// Two second-order Butterworth sections (Q = 1/√2) with shared coefficients,
// one for channel index 0 and one for index 1 (higher indexes use index 1).
// The coefficients are the framework's high- and low-pass designs; the
// sections run the same transposed direct form II as its IIR filter, inline.
class FilterPair
{
public:
    enum class Kind { highPass, lowPass };

    // Normalised b0, b1, b2, a1, a2 (a0 = 1).
    using Coefficients = std::array<float, 5>;

    // Writes new coefficients in place, so a cutoff change on the audio
    // thread allocates nothing; the sections' state is kept.
    void setCutoff (Kind kind, double sampleRate, float cutoffHz) noexcept;
    void reset() noexcept                               { state = {}; }

    float process (int channel, float x) noexcept
    {
        auto& s = state[channel > 0 ? 1 : 0];
        const auto& c = coefficients;
        const auto y = c[0] * x + s[0];
        s[0] = c[1] * x - c[3] * y + s[1];
        s[1] = c[2] * x - c[4] * y;
        return y;
    }

    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    // One channel's section as a value, for a loop over a chunk that keeps
    // it in registers; `keep` writes its state back.
    struct Section
    {
        float b0, b1, b2, a1, a2;
        float s0, s1;

        float process (float x) noexcept
        {
            const auto y = b0 * x + s0;
            s0 = b1 * x - a1 * y + s1;
            s1 = b2 * x - a2 * y;
            return y;
        }
    };

    Section section (int channel) const noexcept
    {
        const auto& c = coefficients;
        const auto& s = state[channel > 0 ? 1 : 0];
        return { c[0], c[1], c[2], c[3], c[4], s[0], s[1] };
    }

    void keep (int channel, const Section& section) noexcept
    {
        state[channel > 0 ? 1 : 0] = { section.s0, section.s1 };
    }

private:
    Coefficients coefficients { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    std::array<std::array<float, 2>, 2> state {};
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
