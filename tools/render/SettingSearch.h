#pragma once

#include "EventInventory.h"

namespace vembrik::render
{

// How a set of hits would sound to a listener who knows the events' odds:
// the expected hits right, false hits and misses, and from them the
// expected F1 (2 · right / (2 · right + false + missed)).
struct ExpectedQuality
{
    double right = 0, falseHits = 0, missed = 0;
    double f1() const noexcept
    {
        const auto d = 2.0 * right + falseHits + missed;
        return d > 0 ? 2.0 * right / d : 1.0;
    }
};

// Each hit is paired with the nearest event not paired yet; a hit that
// finds none counts as false.
ExpectedQuality expectedQuality (const std::vector<RenderedHit>& hits, const EventInventory& inventory);

// The hits a longer retrigger keeps: a hit comes through when it lies at
// least `retriggerMs` after the last one that came through, as the detector
// rejects onsets too close to its last candidate.
std::vector<RenderedHit> holdRetrigger (const std::vector<RenderedHit>& hits, float retriggerMs, double sampleRate);

// The inventory with every event that `hits` fire counted at least
// `leastOdds` likely a stroke.
EventInventory withBenefitOfDoubt (const EventInventory& inventory, const std::vector<RenderedHit>& hits, float leastOdds);

// The events the first set of hits fires that the second does not.
std::vector<int> eventsDropped (const std::vector<RenderedHit>& before, const std::vector<RenderedHit>& after, const EventInventory& inventory);

} // namespace vembrik::render
