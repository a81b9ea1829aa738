// vembrik-render --midi: the file, read back by the framework and by mido,
// holds exactly the hits of the CSV written in the same run.
#include "RenderRun.h"
#include "SampleFolder.h"

#include <gtest/gtest.h>

#ifndef VEMBRIK_PYTHON3
 #error "VEMBRIK_PYTHON3 must name a Python 3 interpreter"
#endif

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // One note-on as either reader saw it; endTick is the tick of the note-off paired with it, or
    // -1 when none was paired, so a missing note-off fails the length check rather than passing.
    struct Note
    {
        int64_t tick = 0, endTick = 0;
        int channel = 0, number = 0, velocity = 0;     // channel from 1
    };

    // Starts from -1 and 0, values the checks in expectTheCsvHits reject, so a reader that gives
    // up early fails every expectation instead of passing.
    struct ReadBack
    {
        // tempoTick keeps the timestamp of the last tempo event read, and stays -1 when the file
        // has none.
        int type = -1, ticksPerQuarter = 0, tracks = 0, tempoTick = -1;
        int64_t microsecondsPerQuarter = 0;
        std::vector<Note> notes;
        // Only readWithTheFramework fills this, in the same order as notes.
        std::vector<double> onsetSeconds;               // by the reader's own tick-to-time conversion
    };

    struct CsvHit
    {
        int64_t onset;
        double velocity;
    };

    std::vector<CsvHit> hitsIn (const juce::File& csv)
    {
        std::vector<CsvHit> hits;
        auto lines = juce::StringArray::fromLines (csv.loadFileAsString().trim());
        for (int i = 1; i < lines.size(); ++i)
        {
            const auto cells = juce::StringArray::fromTokens (lines[i], ",", {});
            hits.push_back ({ cells[0].getLargeIntValue(), cells[2].getDoubleValue() });
        }
        return hits;
    }

    // Any failure to open or parse, or a file with other than one track, returns what was read so
    // far, and expectTheCsvHits then fails on type, format or track count.
    ReadBack readWithTheFramework (const juce::File& file)
    {
        ReadBack r;
        juce::MidiFile midi;
        juce::FileInputStream in (file);
        int type = -1;
        // The true argument asks JUCE to pair each note-on with its note-off, which is what fills
        // noteOffObject below.
        if (! in.openedOk() || ! midi.readFrom (in, true, &type))
            return r;
        r.type = type;
        r.ticksPerQuarter = midi.getTimeFormat();
        r.tracks = midi.getNumTracks();
        if (r.tracks != 1)
            return r;

        const auto& track = *midi.getTrack (0);
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto* e = track.getEventPointer (i);
            if (e->message.isTempoMetaEvent())
            {
                r.tempoTick = (int) e->message.getTimeStamp();
                r.microsecondsPerQuarter = std::llround (e->message.getTempoSecondsPerQuarterNote() * 1.0e6);
            }
            else if (e->message.isNoteOn())
            {
                // A note-on with no paired note-off keeps end -1.
                const auto end = e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : -1.0;
                r.notes.push_back ({ (int64_t) e->message.getTimeStamp(), (int64_t) end, e->message.getChannel(),
                                     e->message.getNoteNumber(), e->message.getVelocity() });
            }
        }

        // Converting rewrites the track's timestamps in place from ticks to seconds through the
        // file's tempo events, so the tick values must be collected first, as the loop above does.
        midi.convertTimestampTicksToSeconds();
        const auto& timed = *midi.getTrack (0);
        for (int i = 0; i < timed.getNumEvents(); ++i)
            if (timed.getEventPointer (i)->message.isNoteOn())
                r.onsetSeconds.push_back (timed.getEventPointer (i)->message.getTimeStamp());
        return r;
    }

    // Runs the Python reader on the file and parses its lines: "file TYPE TPQ TRACKS", "tempo TICK
    // MICROSECONDS", "note_on TICK CHANNEL NOTE VELOCITY" and "note_off TICK CHANNEL NOTE". On a
    // failed start or a nonzero exit, problem gets the reason and the default ReadBack is
    // returned.
    ReadBack readWithMido (const juce::File& file, juce::String& problem)
    {
        ReadBack r;
        juce::ChildProcess python;
        const auto script = juce::File (VEMBRIK_SOURCE_DIR).getChildFile ("tests/tools/read_midi_events.py");
        if (! python.start (juce::StringArray { VEMBRIK_PYTHON3, script.getFullPathName(), file.getFullPathName() }))
        {
            problem = "cannot start " VEMBRIK_PYTHON3;
            return r;
        }
        // Output is read before waiting, so the child never blocks on a full pipe; the wait is
        // capped at 60 s.
        const auto output = python.readAllProcessOutput();
        python.waitForProcessToFinish (60000);
        if (python.getExitCode() != 0)
        {
            problem = output;
            return r;
        }

        std::vector<Note*> sounding;
        // On note_on the channel gets 1 added so it counts from 1 as the framework's does; a
        // note_off closes every note still open with the same note number.
        for (const auto& line : juce::StringArray::fromLines (output.trim()))
        {
            auto w = juce::StringArray::fromTokens (line, " ", {});
            if (w[0] == "file")
                std::tie (r.type, r.ticksPerQuarter, r.tracks) = std::tuple (w[1].getIntValue(), w[2].getIntValue(), w[3].getIntValue());
            else if (w[0] == "tempo")
                std::tie (r.tempoTick, r.microsecondsPerQuarter) = std::pair (w[1].getIntValue(), w[2].getLargeIntValue());
            else if (w[0] == "note_on")
                r.notes.push_back ({ w[1].getLargeIntValue(), -1, w[2].getIntValue() + 1, w[3].getIntValue(), w[4].getIntValue() });
            else if (w[0] == "note_off")
                for (auto& n : r.notes)
                    if (n.endTick < 0 && n.number == w[3].getIntValue())
                        n.endTick = w[1].getLargeIntValue();
        }
        return r;
    }

    // ticks = onset × 960 × 10⁶ / (rate × µs per quarter note), to the nearest
    // tick with halves to the even one, as the README states it.
    int64_t expectedTick (int64_t onset, int64_t rate, int64_t microsecondsPerQuarter)
    {
        // Computed in long double so large sample counts keep whole-tick precision. Example: onset
        // 24000 at 48000 Hz and 500000 µs per quarter gives 24000 × 960 × 10⁶ / (48000 × 500000) =
        // 960, one quarter note after half a second.
        const auto exact = (long double) onset * 960.0L * 1.0e6L / ((long double) rate * (long double) microsecondsPerQuarter);
        const auto below = std::floor (exact);
        const auto fraction = exact - below;
        // Round half to even: exact 2.5 stays 2, exact 3.5 becomes 4, anything above a half rounds
        // up.
        return (int64_t) below + (fraction > 0.5L || (fraction == 0.5L && std::fmod (below, 2.0L) != 0.0L) ? 1 : 0);
    }

    void expectTheCsvHits (const ReadBack& midi, const std::vector<CsvHit>& csv, int64_t rate, double bpm, int noteNumber)
    {
        // The expected tempo in µs per quarter: 120 bpm gives 500000, 97 bpm gives 618556.7,
        // rounded to 618557.
        const auto tempo = std::llround (60.0e6 / bpm);
        const auto noteLength = 120;    // a 32nd note at 960 ticks per quarter
        EXPECT_EQ (midi.type, 0);
        EXPECT_EQ (midi.ticksPerQuarter, 960);
        EXPECT_EQ (midi.tracks, 1);
        EXPECT_EQ (midi.tempoTick, 0);
        EXPECT_EQ (midi.microsecondsPerQuarter, tempo);
        // ASSERT so that the loop below never indexes past either list when the counts differ.
        ASSERT_EQ (midi.notes.size(), csv.size());

        for (size_t i = 0; i < csv.size(); ++i)
        {
            const auto& n = midi.notes[i];
            SCOPED_TRACE ("hit " + std::to_string (i) + " at sample " + std::to_string (csv[i].onset));
            EXPECT_EQ (n.tick, expectedTick (csv[i].onset, rate, tempo));
            // Velocity is the CSV value times 127, rounded and clamped: 0.5 gives 63.5, which
            // nearbyint rounds to even as 64, and any value under 0.004 still gives 1.
            EXPECT_EQ (n.velocity, std::clamp ((int) std::nearbyint (csv[i].velocity * 127.0), 1, 127));
            EXPECT_EQ (n.channel, 10);
            EXPECT_EQ (n.number, noteNumber);
            // The last note has no follower, so its limit is its own full length; otherwise the
            // limit is the next note's tick as read back.
            const auto next = i + 1 < csv.size() ? midi.notes[i + 1].tick : n.tick + noteLength;
            EXPECT_EQ (n.endTick, std::min<int64_t> (n.tick + noteLength, next)) << "a 32nd note, cut short by the next hit";
        }
    }

    // Eight evenly spaced snare strokes, then a flam at 3.2 s whose grace note comes 30 ms (1440
    // samples at 48 kHz) before the main stroke, over a 3.5 s track.
    drums::TrackSpec strokesWithAFlam (double rate)
    {
        drums::TrackSpec spec;
        spec.sampleRate = rate;
        spec.length = (int64_t) (3.5 * rate);
        spec.noiseLevel = 0.0005f;
        spec.hits = drums::evenlySpacedHits (rate, 0.2, 0.37, 8, { 0.9f, 0.3f, 0.6f, 0.45f, 1.0f }, drums::Drum::snare);
        spec.hits.push_back ({ (int64_t) std::llround (3.2 * rate - 0.03 * rate), 0.3f, drums::Drum::snare });   // the flam's grace note
        spec.hits.push_back ({ (int64_t) std::llround (3.2 * rate), 0.9f, drums::Drum::snare });
        return spec;
    }
}

// For each case the renderer writes a CSV and a MIDI file in one run; the MIDI file is then read
// by JUCE and by mido, and both must hold the CSV's hits at the ticks and velocities derived from
// it.
TEST (HitsMidi, ReadBackHoldsTheCsvHitsAtTheirTicksAndVelocities)
{
    struct Case
    {
        const char* what;
        int rate;
        juce::StringArray options;
        double bpm;
        int note;
    };
    // The second case matters because at 97 bpm a tick is 60 / 97 / 960 s, about 28.4 samples at
    // 44.1 kHz, so most onsets round to a tick rather than landing on one.
    const Case cases[] = {
        { "defaults: 120 bpm, a snare", 48000, {}, 120.0, 38 },
        { "a kick at 97 bpm and 44.1 kHz, where ticks fall between samples", 44100, { "--midi-note", "36", "--midi-bpm", "97" }, 97.0, 36 },
    };

    SampleFolder f;
    // A one-sample impulse of 1.0 serves as the replacement sample.
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto csv = f.folder.getChildFile ("hits.csv");
    const auto mid = f.folder.getChildFile ("hits.mid");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto input = f.write ("in.wav", drums::renderTrack (strokesWithAFlam (c.rate)), c.rate);
        auto args = c.options;
        args.addArray ({ "--sample", impulse.getFullPathName(), "--hits", csv.getFullPathName(), "--midi", mid.getFullPathName(),
                         input.getFullPathName(), f.folder.getChildFile ("out.wav").getFullPathName() });
        const auto run = runRender (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto hits = hitsIn (csv);
        ASSERT_GE (hits.size(), 8u);
        // At least one pair of hits must sit closer than 40 ms (1920 samples at 48 kHz), which the
        // 30 ms flam gives, so the cut-short note length is really exercised.
        ASSERT_TRUE (std::adjacent_find (hits.begin(), hits.end(), [&] (const CsvHit& a, const CsvHit& b)
                                         { return b.onset - a.onset < (int64_t) (0.04 * c.rate); }) != hits.end())
            << "the flam plays both notes, so the first one ends early";

        const auto framework = readWithTheFramework (mid);
        expectTheCsvHits (framework, hits, c.rate, c.bpm, c.note);
        juce::String problem;
        const auto mido = readWithMido (mid, problem);
        ASSERT_TRUE (problem.isEmpty()) << problem;
        expectTheCsvHits (mido, hits, c.rate, c.bpm, c.note);

        // Through the file's own tempo every note lands within half a tick of its sample.
        ASSERT_EQ (framework.onsetSeconds.size(), hits.size());
        // Half a tick in seconds, about 0.26 ms at 120 bpm, with 1e-9 added for floating-point
        // slack.
        const auto halfTick = 0.5 * 60.0 / c.bpm / 960.0 + 1.0e-9;
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_NEAR (framework.onsetSeconds[i], (double) hits[i].onset / c.rate, halfTick) << i;
    }
}

// Two linked tracks: the snare's --track has four fields (input, output, CSV, MIDI), the tom's
// three (input, output, MIDI), so only the snare writes a CSV.
TEST (HitsMidi, LinkedTracksWriteAFileEach)
{
    SampleFolder f;
    const double rate = 48000.0;
    drums::TrackSpec snares, toms;
    snares.length = toms.length = (int64_t) (3.0 * rate);
    snares.hits = drums::evenlySpacedHits (rate, 0.2, 0.5, 5, { 0.9f, 0.5f }, drums::Drum::snare);
    toms.hits = drums::evenlySpacedHits (rate, 0.45, 0.5, 4, { 0.8f }, drums::Drum::tom);
    const auto snareIn = f.write ("snare.wav", drums::renderTrack (snares));
    const auto tomIn = f.write ("tom.wav", drums::renderTrack (toms));
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    auto path = [&] (const char* name) { return f.folder.getChildFile (name).getFullPathName(); };

    const auto run = runRender ({ "--link", "--sample", impulse.getFullPathName(),
                                  "--track", snareIn.getFullPathName() + ":" + path ("snare-out.wav") + ":" + path ("snare.csv") + ":" + path ("snare.mid"),
                                  "--track", tomIn.getFullPathName() + ":" + path ("tom-out.wav") + ":" + path ("tom.mid") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("track 2: 4 hits played")) << run.output;

    // The snare file must match its CSV exactly under the defaults: 48 kHz, 120 bpm, note 38.
    expectTheCsvHits (readWithTheFramework (f.folder.getChildFile ("snare.mid")), hitsIn (f.folder.getChildFile ("snare.csv")), 48000, 120.0, 38);
    // The tom has no CSV to compare with, so only its note count is checked against its four
    // strokes.
    EXPECT_EQ (readWithTheFramework (f.folder.getChildFile ("tom.mid")).notes.size(), 4u);
    EXPECT_FALSE (f.folder.getChildFile ("tom.csv").exists());
}
