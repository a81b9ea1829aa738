/*
 * Builds synthesized drum tracks at 48 kHz with known content for trigger tests. Each builder
 * lists strokes and, where it has them, bleed hits, then finish sets length, noise level and seed,
 * and merges strokes followed by bleed into the spec's hit list, while keeping the two lists apart
 * for scoring.
 */
#include "KnownTracks.h"

#include <cmath>

namespace vembrik::testing
{

namespace
{
    constexpr double rate = 48000.0;

    // Decibels to linear gain: −6 dB gives about 0.501, 0 dB gives 1.
    float gainOfDecibels (double db)    { return (float) std::pow (10.0, db / 20.0); }
    // Seconds to the nearest sample index: 0.3 s gives 14400.
    int64_t at (double seconds)         { return (int64_t) std::llround (seconds * rate); }

    KnownTrack finish (KnownTrack t, double seconds, float noiseLevel, uint32_t seed)
    {
        t.spec.sampleRate = rate;
        t.spec.length = at (seconds);
        t.spec.noiseLevel = noiseLevel;
        t.spec.seed = seed;
        t.spec.hits = t.strokes;
        t.spec.hits.insert (t.spec.hits.end(), t.bleed.begin(), t.bleed.end());
        return t;
    }
}

KnownTrack quietDynamicSnare()
{
    KnownTrack t;
    constexpr int levels = 21;
    for (int i = 0; i < levels; ++i)
    {
        // Because 8 and 21 share no factor, i from 0 to 20 hits each step from 0 to 20 once (0, 8,
        // 16, 3, 11 and so on), so levels run from −40 dB at step 0 to 0 dB at step 20.
        const auto step = (i * 8) % levels;     // visits every level once, soft and loud in turn
        t.strokes.push_back ({ at (0.3 + 0.5 * i), gainOfDecibels (-40.0 + 2.0 * step), drums::Drum::snare });
    }
    // The last stroke is at 10.3 s, inside the 11 s length.
    return finish (t, 11.0, gainOfDecibels (-74.0), 16);
}

KnownTrack snareWithLoudKickBleed()
{
    KnownTrack t;
    const double strokeDb[] = { -4, -13, -19, -10, -22, -7, -16, -22, -13, -4, -19, -16, -22, -10, -19, -7 };
    for (int i = 0; i < 16; ++i)
    {
        t.strokes.push_back ({ at (0.5 + 0.5 * i), gainOfDecibels (strokeDb[i]), drums::Drum::snare });
        // Each kick falls 0.25 s after its stroke, halfway to the next one; the last is at 8.25 s,
        // inside 8.8 s.
        t.bleed.push_back ({ at (0.75 + 0.5 * i), gainOfDecibels (-26.0), drums::Drum::kick });
    }
    return finish (t, 8.8, gainOfDecibels (-74.0), 1616);
}

KnownTrack snareOverHiss()
{
    KnownTrack t;
    const double strokeDb[] = { 0, -6, -12, -3, -9, -18 };
    // The fourteen strokes cycle through the six levels, the last at 6.8 s.
    for (int i = 0; i < 14; ++i)
        t.strokes.push_back ({ at (0.3 + 0.5 * i), gainOfDecibels (strokeDb[i % 6]), drums::Drum::snare });
    return finish (t, 8.0, gainOfDecibels (-40.0), 40);
}

} // namespace vembrik::testing
