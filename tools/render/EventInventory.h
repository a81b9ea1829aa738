#pragma once

#include "OnsetEvidence.h"
#include "StrokeOdds.h"

namespace vembrik::render
{

// What an event the detector can fire on most likely is.
enum class EventKind
{
    stroke,     // a stroke of the track's own drum
    ring,       // the drum's ring or a hit's tail firing again: no clear rise after an onset
    bleed,      // another drum: a clear onset that sounds unlike the track's strokes, or louder on another track
    noise       // no clear rise and no onset before it, or hardly above the noise floor
};

const char* kindName (EventKind kind);

struct InventoryEvent
{
    int64_t onsetSample = 0;
    OnsetMeasures measures;
    BandSpectrum shape {};
    StrokeEvidence evidence;
    float odds = 0;             // how likely a stroke, see `strokeOdds`
    EventKind kind = EventKind::stroke;

    // Odds between these are a guess either way.
    static constexpr float unsureBelow = 0.75f, unsureAbove = 0.25f;
    bool unsure() const noexcept    { return odds > unsureAbove && odds < unsureBelow; }
};

// Every event that fired in any analysis pass of one track, hits of
// different passes within 3 ms counted as one, each measured and weighed.
class EventInventory
{
public:
    EventInventory (const TrackSignal& signal, const std::vector<const std::vector<RenderedHit>*>& passes);

    // Events already measured and weighed, in time order.
    EventInventory (std::vector<InventoryEvent> events, double sampleRate);

    // Weighs every event against the track alone, or also against the other
    // tracks of a kit recorded at the same time.
    void weigh (const std::vector<const EventInventory*>& otherTracks = {});

    const std::vector<InventoryEvent>& events() const noexcept      { return list; }
    const BandSpectrum& strokeShape() const noexcept                { return referenceShape; }

    // The event nearest `onsetSample` within the matching tolerance, or -1.
    int find (int64_t onsetSample) const;
    int64_t matchTolerance() const noexcept                         { return tolerance; }

    // The shortest time between two events that are surely strokes, in ms
    // (a large number when there are fewer than two).
    float shortestStrokeIntervalMs() const;

    double sampleRate() const noexcept                              { return rate; }

private:
    void measureReference();

    std::vector<InventoryEvent> list;
    BandSpectrum referenceShape {};
    float referencePeakDb = 0, floorDb = -140;
    double rate;
    int64_t tolerance;
};

} // namespace vembrik::render
