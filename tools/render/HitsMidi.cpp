/*
 * Turns the hits into a one-track MIDI file at a fixed tempo and writes it to disk. hitsMidiFile
 * puts a tempo event at tick 0. For each hit it adds a note-on at midiTickOf its onset, with
 * midiVelocityOf its velocity, and a note-off noteLengthTicks later or at the following hit's
 * tick. Both tick conversions use the whole-microsecond tempo that the file stores, not the beats
 * per minute.
 */
#include "HitsMidi.h"

#include "engine/PlainNumbers.h"

namespace vembrik::render
{

int HitsMidiSettings::microsecondsPerQuarterNote() const
{
    // 60 000 000 µs per minute over the beats: 120 BPM gives 500 000.
    return (int) roundHalfEven (60.0e6 / beatsPerMinute);
}

namespace
{
    // Wide enough for samples × 960 × 10⁶ of any track length.
    __extension__ typedef __int128 WideInteger;
}

int64_t midiTickOf (int64_t sample, double sampleRate, int microsecondsPerQuarterNote)
{
    // Exact integer arithmetic: a double would round some halves the wrong way.
    constexpr WideInteger microsecondsPerSecond = 1000000;
    // Negative samples count as sample 0; one second at 48 kHz already makes 4.6 × 10¹³ here, so a
    // 64-bit product would overflow after about 55 hours.
    const auto numerator = (WideInteger) std::max<int64_t> (sample, 0) * HitsMidiSettings::ticksPerQuarterNote * microsecondsPerSecond;
    // The rate is rounded to whole hertz and both factors held at 1 or more, so the division is
    // never by zero.
    const auto denominator = (WideInteger) std::max<int64_t> (1, std::llround (sampleRate)) * std::max (1, microsecondsPerQuarterNote);

    // One second at 48 000 Hz and 500 000 µs: 4.608e13 / 2.4e10 = 1 920 ticks, exactly two quarter
    // notes.
    auto ticks = numerator / denominator;
    const auto twiceRemainder = 2 * (numerator % denominator);
    // More than half a tick rounds up; an exact half goes to the even tick, so 6.5 stays 6 and 7.5
    // becomes 8.
    if (twiceRemainder > denominator || (twiceRemainder == denominator && ticks % 2 != 0))
        ++ticks;
    return (int64_t) ticks;
}

int midiVelocityOf (float velocity)
{
    // 0.5 gives 63.5, which becomes 64; 0 and below rise to 1, values above 1 stop at 127.
    return (int) std::clamp<int64_t> (roundHalfEven ((double) velocity * 127.0), 1, 127);
}

juce::MidiFile hitsMidiFile (const std::vector<RenderedHit>& hits, double sampleRate, const HitsMidiSettings& settings)
{
    const auto tempo = settings.microsecondsPerQuarterNote();
    juce::MidiMessageSequence track;

    auto tempoEvent = juce::MidiMessage::tempoMetaEvent (tempo);
    tempoEvent.setTimeStamp (0.0);
    track.addEvent (tempoEvent);

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto on = midiTickOf (hits[i].onsetSample, sampleRate, tempo);
        auto off = on + HitsMidiSettings::noteLengthTicks;
        // A hit on the same tick as the next gets its note-off at its own tick, a note of zero
        // length.
        if (i + 1 < hits.size())
            off = std::min (off, midiTickOf (hits[i + 1].onsetSample, sampleRate, tempo));

        auto noteOn = juce::MidiMessage::noteOn (HitsMidiSettings::channel, settings.noteNumber,
                                                 (juce::uint8) midiVelocityOf (hits[i].velocity));
        auto noteOff = juce::MidiMessage::noteOff (HitsMidiSettings::channel, settings.noteNumber);
        noteOn.setTimeStamp ((double) on);
        noteOff.setTimeStamp ((double) off);
        // Added in time order, each after the events already at its tick: a
        // note that the next hit cuts short ends before that hit begins.
        track.addEvent (noteOn);
        track.addEvent (noteOff);
    }

    juce::MidiFile file;
    // The timestamps set above are in ticks, at this resolution.
    file.setTicksPerQuarterNote (HitsMidiSettings::ticksPerQuarterNote);
    file.addTrack (track);
    return file;
}

bool writeMidiFile (const juce::File& file, const juce::MidiFile& midi)
{
    juce::FileOutputStream stream (file);
    // juce::FileOutputStream appends to an existing file, so it is rewound and truncated first;
    // the 0 asks writeTo for MIDI file type 0.
    if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk() || ! midi.writeTo (stream, 0))
        return false;
    // Flushed before the status is read, so a failed buffered write still reports false.
    stream.flush();
    return stream.getStatus().wasOk();
}

} // namespace vembrik::render
