#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vembrik
{

// One played hit as a tool reports it.
struct PlayedHit
{
    int64_t startClock = 0;     // sampleClock of the sample in which the voice started
    int64_t onsetTime = 0;      // the hit's onset in engineTime
    float level = 0.0f;
    float velocity = 0.0f;
    int column = 0;
    int row = 0;
};

// A fixed ring the audio thread writes and a tool drains between blocks
// (single producer, single consumer; the oldest records go when it is full).
class PlayedHitLog
{
public:
    static constexpr int capacity = 4096;

    void push (const PlayedHit& hit) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        records[(size_t) (w % capacity)] = hit;
        writeIndex.store (w + 1, std::memory_order_release);
    }

    // Calls `consume` for every record written since the last drain.
    template <typename Consumer>
    int drain (Consumer&& consume)
    {
        const auto w = writeIndex.load (std::memory_order_acquire);
        auto r = readIndex;
        if (w - r > capacity)
            r = w - capacity;
        int n = 0;
        for (; r < w; ++r, ++n)
            consume (records[(size_t) (r % capacity)]);
        readIndex = r;
        return n;
    }

private:
    std::array<PlayedHit, capacity> records {};
    std::atomic<int64_t> writeIndex { 0 };
    int64_t readIndex = 0;
};

} // namespace vembrik
