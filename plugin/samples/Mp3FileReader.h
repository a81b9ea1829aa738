#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vembrik
{

// Opens an MP3 file through libmpg123: the whole file is scanned first so the
// length is exact (encoder delay and padding removed), and the samples come
// out as 32-bit floats. nullptr when the file is not an MP3 the library can
// decode, has no sample, or is not mono or stereo.
//
// The framework's own MP3 decoder is not used: damaged frames make it write
// past its band arrays.
std::unique_ptr<juce::AudioFormatReader> openMp3File (const juce::File& file);

} // namespace vembrik
