/*
 * Merges the onsets that any analysis pass of one track fired on into events and measures each one
 * against the track's signal. It then classifies each event as a stroke, ring, bleed or noise. The
 * first constructor also derives a reference peak and spectral shape from the loudest clear
 * onsets. weigh() uses that reference and, when other tracks are given, their event lists and
 * reference shapes, so it must run after those exist. find() and shortestStrokeIntervalMs() read
 * the list afterwards.
 */
#include "EventInventory.h"

#include <algorithm>
#include <cmath>

namespace vembrik::render
{

namespace
{
    constexpr double sameEventSeconds = 0.003;      // hits of two passes this close are one event
    constexpr double elsewhereSeconds = 0.005;      // an event on another track this close is the same moment
    constexpr double ringSeconds = 0.300;           // a drum's ring outlasts its onset by this much at most
    constexpr float referenceShare = 0.15f;         // the loudest clear onsets that show how the drum sounds
    // The reference uses at least this many events whenever that many exist.
    constexpr int referenceLeast = 3;
    constexpr float noiseMarginDb = 10.0f;          // nearer the floor than this, an event is noise
    // The odds from which shortestStrokeIntervalMs() counts an event as surely a stroke.
    constexpr float surelyStroke = 0.8f;

    // A roll: three events that rise at all, the last two intervals within
    // 15 % of each other and as far apart as a roll's strokes are.
    constexpr float pulseRiseDb = 1.5f;
    constexpr double pulseTolerance = 0.15;
    constexpr double pulseShortestSeconds = 0.040, pulseLongestSeconds = 0.250;

    template <typename T>
    T median (std::vector<T> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        // An even count averages the two middle values, which truncates for integers: 100 and 103
        // give 101. An empty list gives zero.
        return n == 0 ? T {} : (values[(n - 1) / 2] + values[n / 2]) / (T) 2;
    }
}

const char* kindName (EventKind kind)
{
    switch (kind)
    {
        case EventKind::stroke: return "stroke";
        case EventKind::ring:   return "ring";
        case EventKind::bleed:  return "bleed";
        case EventKind::noise:  return "noise";
    }
    return "";
}

EventInventory::EventInventory (const TrackSignal& signal, const std::vector<const std::vector<RenderedHit>*>& passes)
    : floorDb (signal.noiseFloorDb()), rate (signal.sampleRate()),
      tolerance (std::max<int64_t> (1, std::llround (sameEventSeconds * signal.sampleRate())))
{
    std::vector<int64_t> onsets;
    for (const auto* hits : passes)
        for (const auto& h : *hits)
            onsets.push_back (h.onsetSample);
    std::sort (onsets.begin(), onsets.end());

    // Runs of onsets each within the tolerance of the one before are one event, at their median.
    for (size_t first = 0; first < onsets.size();)
    {
        auto end = first + 1;
        // Each onset is compared only with its predecessor, so a run can span more than the
        // tolerance. With a tolerance of 144, onsets at 0, 140 and 280 form one event at 140.
        while (end < onsets.size() && onsets[end] - onsets[end - 1] <= tolerance)
            ++end;
        InventoryEvent e;
        e.onsetSample = median (std::vector<int64_t> (onsets.begin() + (std::ptrdiff_t) first, onsets.begin() + (std::ptrdiff_t) end));
        e.measures = signal.measure (e.onsetSample);
        e.shape = spectralShape (e.measures.newEnergy);
        list.push_back (e);
        first = end;
    }
    measureReference();
}

// This constructor does not call measureReference(), so referenceShape and referencePeakDb stay
// zero and floorDb stays -140.
EventInventory::EventInventory (std::vector<InventoryEvent> events, double sampleRate)
    : list (std::move (events)), rate (sampleRate), tolerance (std::max<int64_t> (1, std::llround (sameEventSeconds * sampleRate)))
{
}

void EventInventory::measureReference()
{
    std::vector<const InventoryEvent*> candidates;
    for (const auto& e : list)
        if (e.measures.riseDb >= clearRiseDb)
            candidates.push_back (&e);
    // With fewer than three clear onsets, every event becomes a candidate.
    if (candidates.size() < (size_t) referenceLeast)
    {
        candidates.clear();
        for (const auto& e : list)
            candidates.push_back (&e);
    }
    if (candidates.empty())
        return;

    // Puts the loudest first, and equal peaks keep their time order.
    std::stable_sort (candidates.begin(), candidates.end(), [] (auto* a, auto* b) { return a->measures.peakDb > b->measures.peakDb; });
    // Takes 15 % of the candidates, but at least three and never more than there are. 100
    // candidates give 15, and 10 give 3.
    const auto count = std::min (candidates.size(), std::max<size_t> (referenceLeast, (size_t) ((float) candidates.size() * referenceShare)));
    candidates.resize (count);

    std::vector<float> peaks;
    for (auto* e : candidates)
        peaks.push_back (e->measures.peakDb);
    referencePeakDb = median (peaks);
    // Takes the median of each band on its own, so the reference shape need not match any single
    // event.
    for (size_t b = 0; b < referenceShape.size(); ++b)
    {
        std::vector<float> band;
        for (auto* e : candidates)
            band.push_back (e->shape[b]);
        referenceShape[b] = median (band);
    }
}

void EventInventory::weigh (const std::vector<const EventInventory*>& otherTracks)
{
    const auto elsewhere = std::llround (elsewhereSeconds * rate);
    const InventoryEvent* lastOnset = nullptr;
    const InventoryEvent* risen[2] {};      // the last two events that rose at all, latest first
    for (auto& e : list)
    {
        auto& x = e.evidence;
        // Evidence is reset first, so weigh() can be called again with other tracks.
        x = {};
        x.riseDb = e.measures.riseDb;
        x.shapeDistanceDb = shapeDistance (e.shape, referenceShape);
        x.levelDb = e.measures.peakDb - referencePeakDb;
        x.floorMarginDb = e.measures.peakDb - floorDb;
        // An event measures against the previous clear onset, not itself, because it becomes
        // lastOnset only after this step. With no earlier clear onset, both fields keep their
        // defaults.
        if (lastOnset != nullptr)
        {
            x.msSinceOnset = (float) ((double) (e.onsetSample - lastOnset->onsetSample) * 1000.0 / rate);
            x.levelVsOnsetDb = e.measures.peakDb - lastOnset->measures.peakDb;
        }
        if (e.measures.riseDb >= clearRiseDb)
            lastOnset = &e;
        // Needs two earlier risen events. At 48 kHz, risen events at 0 and 4800 followed by this
        // one at 9600 give equal 100 ms intervals inside 40 to 250 ms, so the pulse continues.
        if (risen[1] != nullptr)
        {
            const auto interval = (double) (e.onsetSample - risen[0]->onsetSample), before = (double) (risen[0]->onsetSample - risen[1]->onsetSample);
            x.continuesPulse = std::abs (interval - before) < pulseTolerance * before && before >= pulseShortestSeconds * rate
                               && before <= pulseLongestSeconds * rate;
        }
        // The event joins the risen pair only after its own check, so it is judged against earlier
        // events alone.
        if (e.measures.riseDb >= pulseRiseDb)
        {
            risen[1] = risen[0];
            risen[0] = &e;
        }

        for (const auto* other : otherTracks)
        {
            const auto& events = other->list;
            // lower_bound needs the other track's events in time order. Only events within 5 ms on
            // either side are scanned.
            auto o = std::lower_bound (events.begin(), events.end(), e.onsetSample - elsewhere,
                                       [] (const InventoryEvent& a, int64_t t) { return a.onsetSample < t; });
            for (; o != events.end() && o->onsetSample <= e.onsetSample + elsewhere; ++o)
            {
                const auto louder = o->measures.peakDb - e.measures.peakDb;
                // Keeps the loudest match over all other tracks. ownShapeMarginDb comes from that
                // match and is positive when the event sounds more like this track's reference
                // than the other track's.
                if (louder > x.louderElsewhereDb)
                {
                    x.louderElsewhereDb = louder;
                    x.ownShapeMarginDb = shapeDistance (e.shape, other->referenceShape) - x.shapeDistanceDb;
                }
            }
        }

        e.odds = strokeOdds (x);
        // The checks run in order. Odds of at least 0.5 make a stroke. Next, bleed applies when
        // the event is louder elsewhere and nearer that track's shape. Without a clear rise, it is
        // a ring within 300 ms of an onset and noise after that. A clear rise within 10 dB of the
        // floor is noise, and otherwise bleed.
        if (e.odds >= 0.5f)
            e.kind = EventKind::stroke;
        else if (x.louderElsewhereDb > 0.0f && x.ownShapeMarginDb < 0.0f)
            e.kind = EventKind::bleed;
        else if (x.riseDb < clearRiseDb)
            e.kind = x.msSinceOnset < (float) (ringSeconds * 1000.0) ? EventKind::ring : EventKind::noise;
        else
            e.kind = x.floorMarginDb < noiseMarginDb ? EventKind::noise : EventKind::bleed;
    }
}

int EventInventory::find (int64_t onsetSample) const
{
    // Only the first event at or after the time and the one before it can be nearest in a sorted
    // list. At the start of the list, the same event is examined twice.
    const auto after = std::lower_bound (list.begin(), list.end(), onsetSample,
                                         [] (const InventoryEvent& e, int64_t t) { return e.onsetSample < t; });
    auto best = -1;
    // Starting one past the tolerance lets a distance equal to the tolerance still match. On ties
    // the earlier event wins.
    int64_t bestDistance = tolerance + 1;
    for (auto it : { after - (after != list.begin() ? 1 : 0), after })
        if (it != list.end() && std::abs (it->onsetSample - onsetSample) < bestDistance)
        {
            bestDistance = std::abs (it->onsetSample - onsetSample);
            best = (int) (it - list.begin());
        }
    return best;
}

float EventInventory::shortestStrokeIntervalMs() const
{
    // With fewer than two sure strokes, the result stays 1e9.
    auto shortest = 1.0e9f;
    const InventoryEvent* previous = nullptr;
    for (const auto& e : list)
        if (e.odds >= surelyStroke)
        {
            if (previous != nullptr)
                shortest = std::min (shortest, (float) ((double) (e.onsetSample - previous->onsetSample) * 1000.0 / rate));
            previous = &e;
        }
    return shortest;
}

} // namespace vembrik::render
