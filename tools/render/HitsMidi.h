#pragma once

#include "OfflineHost.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vembrik::render
{

// How played hits become a standard MIDI file: one note per hit on channel 10
// (the General MIDI drum channel), one track with a single tempo.
struct HitsMidiSettings
{
    static constexpr int ticksPerQuarterNote = 960;
    static constexpr int channel = 10;
    static constexpr int noteLengthTicks = ticksPerQuarterNote / 8;     // a 32nd note

    int noteNumber = 38;        // a snare in General MIDI drum maps
    double beatsPerMinute = 120.0;

    // The tempo as the file stores it: whole microseconds per quarter note.
    int microsecondsPerQuarterNote() const;
};

// The tick of an input sample: samples × 960 × 1 000 000 / (rate in whole
// hertz × microseconds per quarter note), rounded to the nearest tick with
// exact halves to the even one, so a reader that turns ticks back into time
// through the file's own tempo lands within half a tick of the sample.
int64_t midiTickOf (int64_t sample, double sampleRate, int microsecondsPerQuarterNote);

// MIDI velocity 1…127 of a hit's velocity 0…1 (a played hit is never silent).
int midiVelocityOf (float velocity);

// The hits as a type-0 MIDI file. A note lasts `noteLengthTicks`, or ends at
// the next hit's tick when that comes sooner, so notes never overlap.
juce::MidiFile hitsMidiFile (const std::vector<RenderedHit>& hits, double sampleRate, const HitsMidiSettings& settings);

bool writeMidiFile (const juce::File& file, const juce::MidiFile& midi);

} // namespace vembrik::render
