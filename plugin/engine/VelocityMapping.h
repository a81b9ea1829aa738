#pragma once

#include "samples/LayerSet.h"

#include <array>
#include <cstdint>

namespace vembrik
{

// A detected hit waiting for the delayed dry signal to reach its onset.
struct PendingHit
{
    int64_t onsetTime = -1;     // in engineTime
    int64_t dueClock = -1;      // sampleClock at which the dry signal reaches the onset
    float peak = 0.0f;
    int32_t earliestBlock = 0;
    int32_t linkStamp = 0;
};

// 16 hits in transfer order; only the head can be played, so a later hit
// never overtakes an earlier one.
class WaitingHitQueue
{
public:
    static constexpr int capacity = 16;

    bool isFull() const noexcept            { return pendingCount > capacity - 1; }
    bool isEmpty() const noexcept           { return pendingCount == 0; }
    int count() const noexcept              { return pendingCount; }
    PendingHit& head() noexcept             { return pendingHits[(size_t) pendingReadIndex]; }
    PendingHit& at (int i) noexcept         { return pendingHits[(size_t) ((pendingReadIndex + i) % capacity)]; }

    void append (const PendingHit& hit) noexcept
    {
        pendingHits[(size_t) pendingWriteIndex] = hit;
        pendingWriteIndex = (pendingWriteIndex + 1) % capacity;
        ++pendingCount;
    }

    void removeHead() noexcept
    {
        pendingReadIndex = (pendingReadIndex + 1) % capacity;
        --pendingCount;
    }

    void clear() noexcept                   { pendingReadIndex = pendingWriteIndex = pendingCount = 0; }

private:
    std::array<PendingHit, capacity> pendingHits {};
    int pendingReadIndex = 0, pendingWriteIndex = 0, pendingCount = 0;
};

// The block's velocity range in columns and the shaping parameters.
struct VelocityBlockValues
{
    int columns = 0, lastColumn = 0, startColumn = 0, endColumn = 0, span = 0;
    float leveling = 0.0f;      // L
    float pull = 0.0f;          // z: L with two or more columns, else 0
    float curve = 0.0f;         // c
    float exponent = 1.0f;      // e = 1 + 4 |c|
    bool curveApplied = false;

    static VelocityBlockValues compute (int columns, float rangeStart, float rangeEnd, float leveling, float curve) noexcept;
};

// What the level, gain and column steps make of one due hit.
struct ShapedHit
{
    float levelledLevel = 0.0f; // wL
    float velocity = 0.0f;      // v₀
    float gain = 0.0f;          // before the normalisation of the played column
    float position = 0.0f;      // p
    int targetColumn = 0;       // k
};

// The running level average and the previous hit, which levelling follows.
struct LevelTracker
{
    float levelAverage = 0.0f;
    bool hasLevelAverage = false;
    float previousHitLevel = 0.0f;
    float previousHitGain = 0.0f;
    bool hasPreviousHit = false;

    void reset() noexcept   { *this = {}; }

    // Level and gain, velocity, curve, column and level compensation.
    ShapedHit shape (float peak, const VelocityBlockValues& block, const LayerSet& set) noexcept;
};

// Gain normalisation by the played column's peak, when levelling is off.
float normalisePlayedColumn (float gain, int playedColumn, const VelocityBlockValues& block, const LayerSet& set) noexcept;

} // namespace vembrik
