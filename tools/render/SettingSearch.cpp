/*
 * Scores sets of detector hits against a track's event inventory, in which each event carries odds
 * of being a stroke. pairWithEvents pairs hits with events one at a time, and expectedQuality,
 * withBenefitOfDoubt and eventsDropped all build on that pairing. holdRetrigger turns hits
 * rendered with a short retrigger into the ones a longer retrigger would keep, so longer settings
 * can be scored without rendering them.
 */
#include "SettingSearch.h"

#include <algorithm>
#include <cmath>

namespace vembrik::render
{

namespace
{
    // For each hit the event it fires, -1 for none; each event once at most.
    std::vector<int> pairWithEvents (const std::vector<RenderedHit>& hits, const EventInventory& inventory)
    {
        const auto& events = inventory.events();
        std::vector<bool> taken (events.size());
        std::vector<int> paired;
        for (const auto& h : hits)
        {
            auto best = -1;
            // The starting distance is one past the tolerance, so only events within
            // matchTolerance samples pair. The strict < keeps the lower index when two distances
            // are equal.
            auto bestDistance = inventory.matchTolerance() + 1;
            const auto nearest = inventory.find (h.onsetSample);
            // Only the event find returns and its two neighbours are considered. A negative
            // nearest skips the loop and leaves the hit unpaired.
            for (auto e = std::max (0, nearest - 1); nearest >= 0 && e <= std::min ((int) events.size() - 1, nearest + 1); ++e)
            {
                const auto distance = std::abs (events[(size_t) e].onsetSample - h.onsetSample);
                if (! taken[(size_t) e] && distance < bestDistance)
                {
                    best = e;
                    bestDistance = distance;
                }
            }
            if (best >= 0)
                taken[(size_t) best] = true;
            paired.push_back (best);
        }
        return paired;
    }
}

ExpectedQuality expectedQuality (const std::vector<RenderedHit>& hits, const EventInventory& inventory)
{
    const auto& events = inventory.events();
    std::vector<bool> fired (events.size());
    ExpectedQuality q;
    for (auto e : pairWithEvents (hits, inventory))
    {
        if (e < 0)
        {
            q.falseHits += 1.0;
            continue;
        }
        fired[(size_t) e] = true;
        q.right += events[(size_t) e].odds;
        // For example, a hit on an event with odds 0.8 adds 0.8 right and 0.2 false. An unfired
        // event with odds 0.3 adds 0.3 missed, and f1 then gives 1.6 / 2.1 ≈ 0.76.
        q.falseHits += 1.0 - events[(size_t) e].odds;
    }
    for (size_t e = 0; e < events.size(); ++e)
        if (! fired[e])
            q.missed += events[e].odds;
    return q;
}

std::vector<RenderedHit> holdRetrigger (const std::vector<RenderedHit>& hits, float retriggerMs, double rate)
{
    // The hold is in samples: 25 ms at 48000 Hz is 1200.
    const auto hold = (double) retriggerMs * rate / 1000.0;
    std::vector<RenderedHit> kept;
    for (const auto& h : hits)
        if (kept.empty() || (double) (h.onsetSample - kept.back().onsetSample) >= hold)
            kept.push_back (h);
    return kept;
}

EventInventory withBenefitOfDoubt (const EventInventory& inventory, const std::vector<RenderedHit>& hits, float leastOdds)
{
    auto events = inventory.events();
    for (auto e : pairWithEvents (hits, inventory))
        if (e >= 0)
            events[(size_t) e].odds = std::max (events[(size_t) e].odds, leastOdds);
    return EventInventory (std::move (events), inventory.sampleRate());
}

std::vector<int> eventsDropped (const std::vector<RenderedHit>& before, const std::vector<RenderedHit>& after, const EventInventory& inventory)
{
    auto was = pairWithEvents (before, inventory), is = pairWithEvents (after, inventory);
    // `is` is sorted so binary_search can be used. Its unpaired -1 entries do no harm, because
    // only e >= 0 is looked up.
    std::sort (is.begin(), is.end());
    std::vector<int> dropped;
    for (auto e : was)
        if (e >= 0 && ! std::binary_search (is.begin(), is.end(), e))
            dropped.push_back (e);
    return dropped;
}

} // namespace vembrik::render
