#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace vembrik
{

// An existing regular file (not a folder, a pipe or a device, which would
// block whoever opens it) with the lower-cased extension ".wav", ".aif",
// ".aiff", ".flac" or ".mp3".
bool isSupportedSampleFile (const juce::File& file);

// An existing regular file, or a link to one.
bool isRegularFile (const juce::File& file);

// The name half of that rule, for a caller that knows the file exists.
bool hasSupportedSampleExtension (const juce::File& file);

struct DecodedSample
{
    juce::AudioBuffer<float> buffer;    // at `targetRate` when the file's rate differed by more than 0.5 Hz
    double sourceSampleRate = 0.0;
};

// A reader of the file, for reading it a block at a time; nullptr for the
// files that `decodeSampleFile` refuses by their header, their stream or
// their kind (any length is accepted here).
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::AudioFormatManager& formats);

// Decodes a whole file through the given formats and converts it to
// `targetRate` (when above 0). Fails (nullopt) when it is not a regular file,
// when no format reads it, when it has no channel or no sample, when its
// header is absurd (a rate that is not a real audio rate, more than 64
// channels, or a length no decoder should be trusted with), when a WAV or
// AIFF metadata chunk (cues, loops, labels, comments) runs past the end of
// the file or claims more entries than it holds, or when a FLAC stream
// reports an error or ends before its stated length. Samples that are not
// finite are decoded as silence.
//
// A sample file with a value beyond `largestSampleValue` was decoded wrong
// (a damaged MP3 frame decodes to hundreds of millions) and fails too; an
// input to analyse may pass `acceptAbsurdValues`, since the trigger hears
// such a value as silence.
constexpr float largestSampleValue = 1000.0f;    // +60 dBFS, past any real recording
std::optional<DecodedSample> decodeSampleFile (const juce::File& file, juce::AudioFormatManager& formats, double targetRate,
                                               bool acceptAbsurdValues = false);

// A file decoded for a one-shot preview at `targetRate`; nullptr on any failure.
std::shared_ptr<juce::AudioBuffer<float>> decodePreviewFile (const juce::File& file, double targetRate);

} // namespace vembrik
