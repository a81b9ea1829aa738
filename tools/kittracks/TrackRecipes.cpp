/*
 * Turns a track kind into a timed plan of strokes and bleed notes, then renders that plan into a
 * TrackMix with noise added. One Dice built from the seed makes every random draw in a fixed
 * order, first in scheduleFor and then in mixTrack. So the same kind, sounds, rate and seed always
 * give the same track. mixLinkedSet instead writes one groove shared by several drums. It then
 * builds one TrackMix per microphone from that drum's own notes, plus every other drum's notes as
 * bleed. Every plan starts at 0.5 s, and each track runs tailSeconds past its last note.
 */
#include "TrackRecipes.h"

#include <algorithm>
#include <map>

namespace vembrik::kittracks
{

namespace
{
    // A microphone's own noise, RMS below the loudest stroke's peak.
    constexpr float microphoneNoiseDb = -72.0f;
    // Used in place of microphoneNoiseDb for the hiss kind only, and that noise is low-passed at
    // 10 kHz.
    constexpr float hissDb = -45.0f;
    // Added after the last note so the final sound can decay before the track ends; both mixTrack
    // and mixLinkedSet add it.
    constexpr double tailSeconds = 1.5;

    // One planned sound: its start in seconds and its level in dB against the drum's loudest
    // stroke, so 0 is loudest and negative values are softer.
    struct Note
    {
        double seconds = 0;
        float db = 0;
    };

    // The drum's own strokes and the other drum's bleed; scheduleFor fills bleed only for the
    // three bleed kinds.
    struct Schedule
    {
        std::vector<Note> strokes, bleed;
        // Latest start in either list plus the tail, e.g. a last note at 20.3 s gives a 21.8 s
        // track.
        double end() const
        {
            double last = 0;
            for (const auto& n : strokes)   last = std::max (last, n.seconds);
            for (const auto& n : bleed)     last = std::max (last, n.seconds);
            return last + tailSeconds;
        }
    };

    // Overloads pick the distribution by argument type, so the literals decide: between (0.060,
    // 0.120) draws a double, between (4, 8) an int from 4 to 8 inclusive, and between (-3.0f,
    // 0.0f) a float.
    class Dice
    {
    public:
        explicit Dice (uint32_t seed) : engine (seed) {}
        double between (double lo, double hi)   { return std::uniform_real_distribution<double> (lo, hi) (engine); }
        float between (float lo, float hi)      { return std::uniform_real_distribution<float> (lo, hi) (engine); }
        int between (int lo, int hi)            { return std::uniform_int_distribution<int> (lo, hi) (engine); }
        // True with probability p, because the draw lies in [0, 1).
        bool chance (double p)                  { return between (0.0, 1.0) < p; }
    private:
        std::mt19937 engine;
    };

    // `count` strokes from 0.5 s, gaps drawn from lo…hi seconds, levels from `level`.
    template <typename Level>
    std::vector<Note> spaced (Dice& dice, int count, double lo, double hi, Level level)
    {
        std::vector<Note> notes;
        // The level is drawn before the gap and the gap is added after each push, so the first
        // stroke sits at exactly 0.5 s and the last gap drawn goes unused.
        double t = 0.5;
        for (int i = 0; i < count; ++i)
        {
            notes.push_back ({ t, level (i) });
            t += dice.between (lo, hi);
        }
        return notes;
    }

    // Any kind other than bleed6 and bleed12 falls to -20 dB; only the bleed kinds call this.
    float bleedLevelOf (TrackKind kind)
    {
        return kind == TrackKind::bleed6 ? -6.0f : kind == TrackKind::bleed12 ? -12.0f : -20.0f;
    }

    Schedule scheduleFor (TrackKind kind, Dice& dice)
    {
        Schedule s;
        switch (kind)
        {
            case TrackKind::clean:
                s.strokes = spaced (dice, 30, 0.35, 0.7, [&] (int) { return dice.between (-10.0f, 0.0f); });
                break;
            case TrackKind::dynamics:
                s.strokes = spaced (dice, 40, 0.3, 0.6, [&] (int) { return dice.between (-40.0f, 0.0f); });
                break;
            case TrackKind::ramp:
                // Fixed 0.25 s gaps; the level climbs 2 dB per stroke from -40 dB at i = 0 to 0 dB
                // at i = 20 and falls back to -40 dB at i = 40, e.g. i = 10 gives -40 + 2 × (20 -
                // 10) = -20 dB.
                s.strokes = spaced (dice, 41, 0.25, 0.25, [] (int i) { return -40.0f + 2.0f * (float) (20 - std::abs (20 - i)); });
                break;
            case TrackKind::hiss:
                s.strokes = spaced (dice, 30, 0.35, 0.7, [&] (int) { return dice.between (-30.0f, 0.0f); });
                break;
            case TrackKind::ringing:
                s.strokes = spaced (dice, 30, 0.25, 0.6, [&] (int) { return dice.between (-20.0f, 0.0f); });
                break;
            case TrackKind::rolls:
            {
                double t = 0.5;
                for (int run = 0; run < 7; ++run)
                {
                    // Each of seven runs has 4 to 8 strokes at one gap; the first is accented
                    // within 3 dB of the loudest and the rest fall anywhere in the top 14 dB; the
                    // loop adds one gap past the last stroke, then a pause of 0.6 to 1.0 s.
                    const auto strokes = dice.between (4, 8);
                    const auto gap = dice.between (0.060, 0.120);
                    for (int i = 0; i < strokes; ++i, t += gap)
                        s.strokes.push_back ({ t, i == 0 ? dice.between (-3.0f, 0.0f) : dice.between (-14.0f, 0.0f) });
                    t += dice.between (0.6, 1.0);
                }
                break;
            }
            case TrackKind::flams:
            {
                double t = 0.5;
                for (int i = 0; i < 20; ++i, t += dice.between (0.6, 0.9))
                {
                    // The grace note is pushed at t, and the main stroke 40 to 90 ms later; pairs
                    // are 0.6 to 0.9 s apart, so the list stays in time order.
                    const auto main = dice.between (-6.0f, 0.0f);
                    s.strokes.push_back ({ t, main - dice.between (8.0f, 18.0f) });
                    s.strokes.push_back ({ t + dice.between (0.040, 0.090), main });
                }
                break;
            }
            case TrackKind::bleed6:
            case TrackKind::bleed12:
            case TrackKind::bleed20:
            {
                s.strokes = spaced (dice, 24, 0.4, 0.8, [&] (int) { return dice.between (-12.0f, 0.0f); });
                const auto level = bleedLevelOf (kind);
                for (size_t i = 0; i + 1 < s.strokes.size(); ++i)
                {
                    // Between two strokes, at least 40 ms from either; every
                    // sixth lands on the stroke itself, as drums played together do.
                    const auto a = s.strokes[i].seconds, b = s.strokes[i + 1].seconds;
                    // Strokes are at least 0.4 s apart, so the two 40 ms margins never cross; i =
                    // 5, 11 and 17 put the bleed exactly on stroke i, and 24 strokes give 23 bleed
                    // notes.
                    const auto at = i % 6 == 5 ? a : dice.between (a + 0.040, b - 0.040);
                    // Each bleed note varies up to 3 dB either way around its kind's level, e.g.
                    // bleed12 gives -15 to -9 dB.
                    s.bleed.push_back ({ at, level + dice.between (-3.0f, 3.0f) });
                }
                break;
            }
        }
        return s;
    }
}

// These names feed the file names and the manifest; a value outside the switch gives an empty
// string.
juce::String kindName (TrackKind kind)
{
    switch (kind)
    {
        case TrackKind::clean:      return "clean";
        case TrackKind::dynamics:   return "dynamics";
        case TrackKind::ramp:       return "ramp";
        case TrackKind::rolls:      return "rolls";
        case TrackKind::flams:      return "flams";
        case TrackKind::ringing:    return "ringing";
        case TrackKind::bleed6:     return "bleed-6";
        case TrackKind::bleed12:    return "bleed-12";
        case TrackKind::bleed20:    return "bleed-20";
        case TrackKind::hiss:       return "hiss";
    }
    return {};
}

// The plan is drawn first so the track's length is known. The same dice then draw a delay and a
// cutoff for each bleed note, after the plan's draws. addStroke drops strokes past the end. When
// other is null, no bleed is added, even for a bleed kind.
TrackMix mixTrack (TrackKind kind, const DrumSound& own, const DrumSound* other, double sampleRate, uint32_t seed)
{
    Dice dice (seed);
    const auto s = scheduleFor (kind, dice);
    TrackMix mix (sampleRate, s.end(), seed);
    for (const auto& n : s.strokes)
        mix.addStroke (own, n.seconds, n.db);
    if (other != nullptr)
        for (const auto& n : s.bleed)
            mix.addBleed (*other, n.seconds, n.db, dice.between (0.5f, 2.0f), dice.between (2500.0f, 8000.0f));
    // Hiss tracks get noise 45 dB down, low-passed at 10 kHz; every other kind gets only the
    // unfiltered noise 72 dB down.
    mix.addNoise (kind == TrackKind::hiss ? hissDb : microphoneNoiseDb, kind == TrackKind::hiss ? 10000.0f : 0.0f);
    return mix;
}

// The tempo is drawn from 96 to 124 BPM; at 120 BPM a sixteenth is 60 / 120 / 4 = 0.125 s, so 16
// bars of 16 steps span 32 s before the tail.
std::vector<TrackMix> mixLinkedSet (const std::vector<KitMicrophone>& microphones, double sampleRate, uint32_t seed)
{
    Dice dice (seed);
    const auto bpm = dice.between (96.0, 124.0);
    const auto sixteenth = 60.0 / bpm / 4.0;
    constexpr int bars = 16;

    // Who plays what, per microphone index.
    std::vector<std::vector<Note>> played (microphones.size());
    // Index of the nth microphone with this role: nth is decremented only on a role match, and the
    // match found when it reaches zero is returned; -1 when there are fewer.
    auto indexOf = [&] (const char* role, int nth)
    {
        for (size_t i = 0; i < microphones.size(); ++i)
            if (microphones[i].role == role && nth-- == 0)
                return (int) i;
        return -1;
    };
    const auto kick = indexOf ("kick", 0), snare = indexOf ("snare", 0);
    std::vector<int> toms;
    // Collects tom microphones in list order until a lookup fails.
    for (int n = 0; indexOf ("tom", n) >= 0; ++n)
        toms.push_back (indexOf ("tom", n));

    for (int bar = 0; bar < bars; ++bar)
    {
        // Bars 3, 7, 11 and 15 turn their second half into a tom fill when there are toms, and the
        // snare rests during it.
        const auto fill = bar % 4 == 3 && ! toms.empty();
        for (int step = 0; step < 16; ++step)
        {
            const auto t = 0.5 + (bar * 16 + step) * sixteenth + dice.between (-0.004, 0.004);    // a player's timing
            const auto inFill = fill && step >= 8;
            // Kick on steps 0 and 8, on step 10 half the time, and on step 12 in bars 1, 5, 9 and
            // 13; chance is drawn only on step 10, through short-circuit evaluation.
            if (kick >= 0 && (step == 0 || step == 8 || (step == 10 && dice.chance (0.5)) || (step == 12 && bar % 4 == 1)))
                played[(size_t) kick].push_back ({ t, dice.between (-6.0f, 0.0f) });
            if (snare >= 0 && ! inFill)
            {
                // Backbeat on steps 4 and 12 within 4 dB of the loudest; each other odd step gets
                // a ghost note one time in five.
                if (step == 4 || step == 12)
                    played[(size_t) snare].push_back ({ t, dice.between (-4.0f, 0.0f) });
                else if (step % 2 == 1 && dice.chance (0.2))
                    played[(size_t) snare].push_back ({ t, dice.between (-30.0f, -18.0f) });   // ghost notes
            }
            // Fill steps 8 to 15 pair up onto toms: (step - 8) / 2 gives 0,0,1,1,2,2,3,3, wrapped
            // by the tom count, so two toms play 0,0,1,1,0,0,1,1.
            if (inFill)
                played[(size_t) toms[(size_t) ((step - 8) / 2) % toms.size()]].push_back ({ t, dice.between (-8.0f, 0.0f) });
        }
    }

    // How far each drum's sound lies below at another microphone, in dB.
    auto bleedDb = [&] (const juce::String& from, const juce::String& to)
    {
        // Keyed by (source role, hearing microphone role). at() throws std::out_of_range for any
        // pair not listed, so each role other than tom may appear once, and every role must be
        // kick, snare or tom.
        static const std::map<std::pair<juce::String, juce::String>, std::pair<float, float>> table {
            { { "kick", "snare" }, { -18.0f, -14.0f } }, { { "kick", "tom" }, { -20.0f, -16.0f } },
            { { "snare", "kick" }, { -16.0f, -12.0f } }, { { "snare", "tom" }, { -10.0f, -6.0f } },
            { { "tom", "snare" }, { -14.0f, -10.0f } },  { { "tom", "kick" }, { -20.0f, -16.0f } },
            { { "tom", "tom" }, { -12.0f, -8.0f } },
        };
        const auto range = table.at ({ from, to });
        // Drawn once per source and microphone pair, then applied to every note of that source.
        return dice.between (range.first, range.second);
    };

    // One end for all microphones, so every track has the same length.
    double end = 0;
    for (const auto& notes : played)
        for (const auto& n : notes)
            end = std::max (end, n.seconds);

    std::vector<TrackMix> tracks;
    for (size_t m = 0; m < microphones.size(); ++m)
    {
        // Each track's own noise seed is offset by m + 1, so microphones get different noise from
        // one seed.
        TrackMix mix (sampleRate, end + tailSeconds, seed + (uint32_t) m + 1);
        for (const auto& n : played[m])
            mix.addStroke (*microphones[m].drum, n.seconds, n.db);
        for (size_t other = 0; other < microphones.size(); ++other)
        {
            if (other == m)
                continue;
            // For each source drum and microphone there is one attenuation, one delay of 0.5 to 2
            // ms and one cutoff of 3 to 6 kHz, shared by all its notes; the attenuation is added
            // to each note's own stroke level.
            const auto down = bleedDb (microphones[other].role, microphones[m].role);
            const auto delayMs = dice.between (0.5f, 2.0f);
            const auto cutoff = dice.between (3000.0f, 6000.0f);
            for (const auto& n : played[other])
                mix.addBleed (*microphones[other].drum, n.seconds, n.db + down, delayMs, cutoff);
        }
        // Linked tracks get only the microphone noise, never hiss.
        mix.addNoise (microphoneNoiseDb, 0.0f);
        tracks.push_back (std::move (mix));
    }
    return tracks;
}

} // namespace vembrik::kittracks
