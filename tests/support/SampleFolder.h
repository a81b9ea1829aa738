#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace vembrik::testing
{

// A temporary folder that the tests write sample files into.
struct SampleFolder
{
    juce::File folder;

    SampleFolder();
    ~SampleFolder();

    enum class Format { wav, wav16, aiff, flac };

    // Writes a buffer as a file and returns it; 32-bit float for WAV (or 16-bit
    // PCM), 24-bit for AIFF and FLAC. `metadata` goes to the format's writer
    // (cue points, labels, comments).
    juce::File write (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 48000.0,
                      Format format = Format::wav, const juce::StringPairArray& metadata = {});

    // A mono file whose every sample is `amplitude` with alternating sign, so
    // its RMS, peak and attack RMS are all `amplitude`.
    juce::File writeLevel (const juce::String& name, float amplitude, int samples = 4800, double rate = 48000.0);

    juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes);
};

juce::AudioBuffer<float> bufferOf (int channels, int samples, const std::function<float (int channel, int index)>& value);

} // namespace vembrik::testing
