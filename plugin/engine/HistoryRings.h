#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace vembrik
{

// The look-ahead history: the last `historyLength` samples of the gated input
// peak and of the detector's score, novelty and novelty rise, all written at
// `historyWriteIndex`. The dry delay shares the same index.
struct HistoryRings
{
    static constexpr int capacity = 8192;

    int historyLength = 1;
    int historyWriteIndex = 0;
    int historyFill = 0;

    std::array<float, capacity> gatedPeakHistory {};
    std::array<float, capacity> scoreHistory {};
    std::array<float, capacity> noveltyHistory {};
    std::array<float, capacity> noveltyRiseHistory {};

    // Slot of the value k samples back from the current one.
    int slotAt (int age) const noexcept
    {
        auto slot = (historyWriteIndex - age) % historyLength;
        return slot < 0 ? slot + historyLength : slot;
    }

    // The oldest age that holds a sample of the current history, at least 0.
    int usableAge() const noexcept
    {
        return std::max (std::min (historyFill - 1, historyLength - 1), 0);
    }

    float largestGatedPeak (int youngestAge, int oldestAge) const noexcept
    {
        float peak = 0.0f;
        for (int age = youngestAge; age <= oldestAge; ++age)
            peak = std::max (peak, gatedPeakHistory[(size_t) slotAt (age)]);
        return peak;
    }

    // Largest gated peak from n(1 ms) before to n(8 ms) after the sample at
    // `age`, both ends limited to the usable history.
    float peakAroundAge (int64_t age, int afterOnsetSamples, int beforeOnsetSamples) const noexcept
    {
        const auto usable = (int64_t) usableAge();
        const auto young = std::clamp<int64_t> (age - afterOnsetSamples, 0, usable);
        const auto old = std::clamp<int64_t> (age + beforeOnsetSamples, 0, usable);
        return largestGatedPeak ((int) young, (int) old);
    }

    void clear() noexcept
    {
        gatedPeakHistory.fill (0.0f);
        scoreHistory.fill (0.0f);
        noveltyHistory.fill (0.0f);
        noveltyRiseHistory.fill (0.0f);
        historyFill = 0;
    }

    // Counts the current sample once its gated peak is written.
    void countCurrentSample() noexcept
    {
        if (historyFill < historyLength)
            ++historyFill;
    }
};

} // namespace vembrik
