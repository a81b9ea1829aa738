/*
 * Turns analysis records into the scope's per-pixel columns. addRecord folds each record into the
 * column in progress; once recordsPerColumn records have gathered, pushColumn writes the finished
 * column over the oldest ring slot and advances oldest, so column 0 stays the oldest. The rings
 * must be sized by ensureColumns first; while they are empty, pushed columns are dropped.
 */
#include "editor/ScopeHistory.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

void ScopeHistory::ensureColumns (int width)
{
    const auto n = (size_t) std::max (width, 1);
    // Same width: the history and the column in progress are kept.
    if (envelopeRing.size() == n)
        return;

    envelopeRing.assign (n, 0.0f);
    overlayLevelRing.assign (n, 0.0f);
    overlayVelocityRing.assign (n, 0.0f);
    triggerMarkRing.assign (n, 0);
    oldest = 0;
    pushed = 0;
    // A fresh sizing with pushed reset to zero tells a painter that any picture it kept is stale.
    ++sized;
    clearColumnInProgress();
}

void ScopeHistory::clearColumnInProgress() noexcept
{
    recordCount = 0.0f;
    strength = levelMax = velocityMax = 0.0f;
    hasTrigger = false;
    triggerAge = triggerLevel = 0.0f;
}

void ScopeHistory::addRecord (const ScopeColumn& r)
{
    // Once a trigger is held, each later record in the column ages it by one.
    if (hasTrigger)
        triggerAge += 1.0f;

    strength = std::max (strength, std::clamp (r.hitStrength, 0.0f, 1.0f));

    if (r.hitFired != 0)
    {
        lastHitLevel = std::clamp (r.hitLevel, 0.0f, 1.0f);
        lastHitVelocity = std::clamp (r.hitVelocity, 0.0f, 1.0f);
    }
    // Uses the level carried from the last hit, so columns between hits keep showing it.
    levelMax = std::max (levelMax, lastHitLevel);
    velocityMax = std::max (velocityMax, lastHitVelocity);

    // Two triggers in one column: the louder one keeps the mark.
    if (r.triggered != 0 && (! hasTrigger || lastHitLevel >= triggerLevel))
    {
        hasTrigger = true;
        triggerAge = std::clamp (r.triggerAge, 0.0f, 1024.0f);
        triggerLevel = lastHitLevel;
    }

    recordCount += 1.0f;
    // Width 512 gives 2 records per column; width 2048 gives 0.5, so one record pushes two
    // columns, the second empty after the clear.
    const auto q = recordsPerColumn();
    while (recordCount >= q)
    {
        // A record worth more than one column (scopes wider than 1024
        // pixels) pushes the extra columns empty.
        pushColumn (strength, levelMax, velocityMax, hasTrigger, triggerAge);
        // The fractional surplus carries over: at width 300 (about 3.41 per column) leftovers
        // accumulate into later columns.
        const auto remaining = recordCount - q;
        clearColumnInProgress();
        recordCount = remaining;
    }
}

void ScopeHistory::pushColumn (float columnStrength, float hitLevel, float hitVelocity, bool trigger, float age)
{
    if (isEmpty())
        return;

    const auto n = envelopeRing.size();
    envelopeRing[oldest] = std::clamp (columnStrength, 0.0f, 1.0f);
    overlayLevelRing[oldest] = std::clamp (hitLevel, 0.0f, 1.0f);
    overlayVelocityRing[oldest] = std::clamp (hitVelocity, 0.0f, 1.0f);
    // The slot held the oldest column, so its old mark is cleared.
    triggerMarkRing[oldest] = 0;
    oldest = (oldest + 1) % n;
    ++pushed;

    if (! trigger)
        return;

    // The mark lands where the hit happened, `age` records before this column.
    const auto k = (int) std::floor (age / std::max (recordsPerColumn(), 0.001f));
    const auto p = (int) n - 1 - std::max (k, 0);
    if (p < 0 || p >= (int) n)
        return;

    const auto i = index (p);
    triggerMarkRing[i] = 1;
    // Raised to at least the hit's values so the marked column shows the hit.
    overlayLevelRing[i] = std::max (overlayLevelRing[i], std::clamp (hitLevel, 0.0f, 1.0f));
    overlayVelocityRing[i] = std::max (overlayVelocityRing[i], std::clamp (hitVelocity, 0.0f, 1.0f));
}

} // namespace vembrik
