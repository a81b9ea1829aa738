#pragma once

#include "samples/LayerSet.h"

#include <array>
#include <cstdint>

namespace vembrik
{

// The nearest column inside startColumn…endColumn that holds layers, searched
// from the target outwards (upwards from the start when the target is at or
// below it, downwards from the end when at or above it); -1 when none.
int findPlayableColumn (const LayerSet& set, int target, int startColumn, int endColumn) noexcept;

enum class RoundRobinMode { cycle = 0, random = 1, randomNoRepeat = 2 };
enum class RoundRobinReset { off = 0, hostTransport = 1, thresholdTimeout = 2 };

// Per-column round-robin state and its generator.
class RoundRobin
{
public:
    static constexpr uint32_t constructionSeed = 0x9E3779B9u;

    void reset() noexcept;
    void seed (uint32_t value) noexcept       { rrRandomState = value; }

    // Row for the played column with `rows` layers (at least 1).
    int chooseRow (int column, int rows, int mode) noexcept;

    // xorshift32 index in 0…n−1.
    int randomIndex (int n) noexcept;

    std::array<uint32_t, LayerSet::maxColumns> rrCounter {};
    std::array<int32_t, LayerSet::maxColumns> rrLastRow {};
    uint32_t rrRandomState = constructionSeed;
    int32_t rrTimeoutCounter = 0;

    RoundRobin() noexcept                     { reset(); }
};

} // namespace vembrik
