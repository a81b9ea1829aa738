#pragma once

#include "engine/AnalysisFeed.h"

#include <cstdint>
#include <vector>

namespace vembrik
{

// The scope's per-pixel columns: the newest at the right edge, the latest
// 1024 analysis records spread across the width. Kept in rings so a new
// column costs no shifting; column 0 is always the oldest.
class ScopeHistory
{
public:
    static constexpr float recordsAcrossScope = 1024.0f;

    // Sizes every buffer to max(width, 1) columns, all zero, when it holds a
    // different number; the column in progress is dropped then.
    void ensureColumns (int width);

    int size() const noexcept                      { return (int) envelopeRing.size(); }
    bool isEmpty() const noexcept                  { return envelopeRing.empty(); }

    // Records that make one column at the current width.
    float recordsPerColumn() const noexcept        { return recordsAcrossScope / (float) std::max (size(), 1); }

    // Takes one analysis record in; pushes the columns it completes.
    void addRecord (const ScopeColumn& record);

    // Appends one finished column; a trigger is marked `age` records back.
    void pushColumn (float strength, float hitLevel, float hitVelocity, bool trigger, float age);

    float envelope (int column) const noexcept       { return envelopeRing[index (column)]; }
    float overlayLevel (int column) const noexcept   { return overlayLevelRing[index (column)]; }
    float overlayVelocity (int column) const noexcept { return overlayVelocityRing[index (column)]; }
    bool triggerMark (int column) const noexcept     { return triggerMarkRing[index (column)] != 0; }

    // How many columns were pushed since the buffers were last sized, and how
    // often they were sized: together they tell a painter which columns of a
    // picture it kept are still current.
    uint64_t columnsPushed() const noexcept        { return pushed; }
    uint32_t timesSized() const noexcept           { return sized; }

private:
    size_t index (int column) const noexcept       { return (oldest + (size_t) column) % envelopeRing.size(); }
    void clearColumnInProgress() noexcept;

    std::vector<float> envelopeRing, overlayLevelRing, overlayVelocityRing;
    std::vector<uint8_t> triggerMarkRing;
    size_t oldest = 0;
    uint64_t pushed = 0;
    uint32_t sized = 0;

    // The column being built from records.
    float recordCount = 0.0f;
    float strength = 0.0f, levelMax = 0.0f, velocityMax = 0.0f;
    bool hasTrigger = false;
    float triggerAge = 0.0f, triggerLevel = 0.0f;

    // The last hit's level and velocity, carried between hits.
    float lastHitLevel = 0.0f, lastHitVelocity = 0.0f;
};

} // namespace vembrik
