#pragma once

#include "AnalysisPasses.h"
#include "DepthLadder.h"
#include "EventInventory.h"

#include <optional>

namespace vembrik::render
{

// The settings that decide what fires.
struct DetectionSetting
{
    DepthSetting depth;                 // detail, sensitivity and the threshold they give
    float retriggerMs = 15;
    float highPassHz = 58, lowPassHz = 20000;

    // The --set options that differ from `from`; detail always.
    juce::String asOptions (const DetectionSetting& from) const;
};

// One row of a track's table: what fires at a setting, sorted by kind.
struct SettingRow
{
    DetectionSetting setting;
    int hits = 0;
    std::array<int, 4> byKind {};       // indexed by EventKind
    int unsure = 0;
    double quality = 0;                 // expected F1 against the likely strokes
    bool isYours = false, isSuggestion = false;
};

struct TrackSuggestion
{
    juce::String name;
    std::vector<SettingRow> table;          // shallow to deep
    std::array<int, 4> eventsByKind {};     // every event found at any setting
    int unsureEvents = 0;
    float noiseFloorDb = -140;
    float shortestStrokeMs = 1.0e9f;
    DetectionSetting yours;
    std::optional<DetectionSetting> suggested;   // nullopt: nothing fires at all
    double yourQuality = 0, suggestedQuality = 0;
    juce::String reason;
};

// Analyses one track, or the close microphones of one kit together (each
// linked with the others as in a host), and suggests for each the settings
// that decide what fires: `detail` (with `sensitivity` past its ends),
// `retrigger`, and a detection filter where another drum's bleed sits in
// another band.
//
//  1. Passes of the real processor over a grid of settings (thresholds about
//     1 dB apart, three filter choices (alone only), the shortest retrigger)
//     find every event the detector can fire on. Each is measured on the
//     track (its rise out of what sounded before, its spectrum against the
//     track's loudest clear strokes, its level, the time since the last clear
//     onset; with several tracks, a louder onset on another track at the same
//     moment) and weighed: how likely it is a stroke (`strokeOdds`).
//  2. Every setting of the grid, with each retrigger up to 80 ms that stays
//     below the track's shortest stroke interval, is scored by the expected
//     F1 of what it fires against those odds.
//  3. A filter counts only where the track has bleed and it beats your
//     filter's best by the margin. The best is suggested only when it beats your setting by a clear
//     margin (every event your setting fires counted at least somewhat
//     likely a stroke), its expected F1 is not a guess, and it does not drop
//     most of what your setting fires unless those are clearly not strokes;
//     among near-equal settings your filter and retrigger come first and the
//     threshold lies midway in the range that fires the same.
//  4. It and up to two more settings that also beat yours, each at least
//     3 dB from the others in threshold, are rendered for real (linked, every
//     track at its own), since the grid cannot know what the other tracks'
//     settings will do; each track keeps the one that did best, and yours
//     when none beats it by half the margin.
struct SuggestionInput
{
    juce::String name;
    const DecodedAudio* audio = nullptr;
    TrackSettings settings;                 // the user's, in order
};

std::vector<TrackSuggestion> suggestSettings (const std::vector<SuggestionInput>& tracks, bool linked, int blockSize,
                                              const std::function<void (int done, int total)>& progress);

// Only the first step: every track's events as the analysis found and
// weighed them (for studying and fitting the weights).
std::vector<std::vector<InventoryEvent>> analyseEvents (const std::vector<SuggestionInput>& tracks, bool linked, int blockSize);

// Expected F1 a suggestion must gain over your setting; the expected F1 below
// which the sorting is too unsure to move away from it; and the least odds
// that an event your setting fires is given: the sorting is wrong now and
// then, and a listener is more upset by a stroke lost that played before
// than by one still missing.
constexpr double suggestionMargin = 0.03;
constexpr double unsureQuality = 0.6;
constexpr float yoursLeastOdds = 0.15f;

// A track's report: the events, the table, "suggested: …" and the reason.
juce::String describeSuggestion (const TrackSuggestion& suggestion);

// The suggestion as options on one line ("--set detail=0.73 --set retrigger=40"), or "nothing".
juce::String suggestedOptions (const TrackSuggestion& suggestion);

} // namespace vembrik::render
