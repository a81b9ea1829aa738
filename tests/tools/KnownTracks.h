#pragma once

#include "DrumTrack.h"

namespace vembrik::testing
{

// A synthesized track and what it holds: the strokes a trigger should play
// and the bleed it should leave alone.
struct KnownTrack
{
    drums::TrackSpec spec;
    std::vector<drums::Hit> strokes, bleed;
};

// Snare strokes from −40 to 0 dB in 2 dB steps, soft and loud mixed, over a
// noise floor at −74 dB.
KnownTrack quietDynamicSnare();

// Snare strokes from −22 to −4 dB, and a kick on every off-beat that the snare
// microphone hears at −26 dB, only 4 dB below the softest stroke.
KnownTrack snareWithLoudKickBleed();

// Snare strokes from −18 to 0 dB over white noise at −40 dB, loud enough
// to fire now and then at the deepest settings.
KnownTrack snareOverHiss();

} // namespace vembrik::testing
