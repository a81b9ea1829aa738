#pragma once

#include "KitTracks.h"

namespace vembrik::kittracks
{

// The kinds of close-mic track the trigger meets, each from one drum of a
// kit (and another drum for its bleed).
enum class TrackKind
{
    clean,          // even strokes from −10 to 0 dB, far apart
    dynamics,       // strokes anywhere from −40 to 0 dB
    ramp,           // a crescendo from −40 to 0 dB and back
    rolls,          // runs of 4 to 8 strokes 60 to 120 ms apart
    flams,          // a grace note 40 to 90 ms before each stroke, 8 to 18 dB softer
    ringing,        // a ringing drum struck often enough that its ring meets the next stroke
    bleed6,         // another drum's bleed 6 dB below the loudest stroke
    bleed12,        // … 12 dB below
    bleed20,        // … 20 dB below
    hiss            // strokes from −30 to 0 dB over steady noise 45 dB below the loudest
};

juce::String kindName (TrackKind kind);

// A mono track of `own` (and `other`'s bleed for the bleed kinds) with its truth.
TrackMix mixTrack (TrackKind kind, const DrumSound& own, const DrumSound* other, double sampleRate, uint32_t seed);

// One close microphone of a linked set: its drum's strokes and the others' bleed.
struct KitMicrophone
{
    const DrumSound* drum = nullptr;
    juce::String role;              // "kick", "snare", "tom"
};

// A groove played on the set's drums (kick on the beats, snare on the
// backbeat with ghost notes, tom fills), heard by each microphone: its own
// drum's strokes, the other drums 6 to 22 dB down, delayed and dulled as
// distance does. One track per microphone, all of one length.
std::vector<TrackMix> mixLinkedSet (const std::vector<KitMicrophone>& microphones, double sampleRate, uint32_t seed);

} // namespace vembrik::kittracks
