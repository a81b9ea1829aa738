#pragma once

#include "DepthLadder.h"
#include "HitClassification.h"
#include "ParameterArguments.h"

#include <optional>

namespace vembrik::render
{

// One row of the table: how many hits fired at a setting, and what they were.
struct PassCount
{
    DepthSetting setting;
    int hits = 0, strokes = 0, bleed = 0, noise = 0;
    bool isBaseline = false, isSuggestion = false;
};

struct ThresholdSuggestion
{
    std::vector<PassCount> table;           // every pass run, shallow to deep
    std::optional<DepthSetting> suggested;
    DepthSetting baseline;
    EventCensus census;
    juce::String reason;
    int strokesKept = 0, strokesLeftOut = 0;
};

// How the suggestion works:
//  1. One pass at the deepest setting (`detail` 1, `sensitivity` 0.8) finds
//     every event the detector can fire on; each is measured (level, the
//     brightness of its first 10 ms) and called a stroke when it sounds like
//     the loudest quarter of the events, bleed when it is more than an octave
//     brighter or duller, noise when it is within 6 dB of the noise floor.
//  2. Searching the depth ladder: the deepest setting at which no bleed and no
//     noise fires (the deepest of all when there is none), then the shallowest
//     setting at which every stroke that fires there still fires.
//  3. The suggestion is the step midway, in dB, between those two, where the
//     count of hits stays the same on both sides: as far from the softest
//     strokes as from the loudest bleed.
// Searches run a few passes at once, splitting the range until its two ends
// lie within `searchResolutionDb`.
ThresholdSuggestion suggestThreshold (const DecodedAudio& track, const std::vector<ParameterSetting>& settings, int blockSize);

constexpr float searchResolutionDb = 1.5f;

// The report: a line about the events, the table, the suggested settings as
// --set options, and the reason in one line.
juce::String describeSuggestion (const ThresholdSuggestion& suggestion);

} // namespace vembrik::render
