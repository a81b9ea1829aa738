#pragma once

#include <array>

namespace vembrik::render
{

// What is known about one event the detector can fire on, each measure
// against the track it is on (and, when tracks are analysed together, the
// others).
struct StrokeEvidence
{
    float riseDb = 0;               // its peak over what sounded 30 to 3 ms before
    float shapeDistanceDb = 0;      // its spectrum against the track's loudest clear strokes
    float levelDb = 0;              // its peak against theirs
    float floorMarginDb = 0;        // its peak over the track's noise floor
    float msSinceOnset = 1000;      // since the last clear onset before it (1000: none)
    float levelVsOnsetDb = 0;       // its peak against that onset's
    bool continuesPulse = false;    // as far after the last event that rose as that one was after its own last: a roll's next stroke

    // Other tracks: how much louder the loudest event within 5 ms of it is
    // on another track (0: none louder), and how much farther its spectrum
    // lies from that track's strokes than from its own track's (negative:
    // it sounds like the other drum).
    float louderElsewhereDb = 0;
    float ownShapeMarginDb = 0;
};

// An onset that rises this far out of what sounded before is clear: a new
// sound, not the ring or the noise going on.
constexpr float clearRiseDb = 6.0f;

// The evidence as the model weighs it: each measure limited to where it
// tells something and scaled to about 0…1, the spectrum's distance counted
// apart for clear onsets (where the new sound's spectrum can be trusted),
// a re-fire's signature (no clear rise within 50 ms of an onset), and a
// roll's next stroke that hardly rises out of the last one's ring.
constexpr int strokeFeatureCount = 12;
std::array<float, strokeFeatureCount> strokeFeatures (const StrokeEvidence& evidence);

// How likely the event is a stroke of the track's own drum, 0…1: a logistic
// model of the evidence, fitted to events of recorded kits whose truth is
// known (tools/suggesteval/fit_stroke_odds.py prints the weights from the
// events `vembrik-suggest-eval features` writes).
float strokeOdds (const StrokeEvidence& evidence);

} // namespace vembrik::render
