#include "samples/SampleFiles.h"

#include "samples/Resampler.h"

#include <cmath>

namespace vembrik
{

namespace
{
    constexpr double lowestRateHz = 1000.0;
    constexpr double highestRateHz = 1536000.0;
    constexpr unsigned maximumChannels = 64;
    constexpr juce::int64 maximumSamplesPerChannel = (juce::int64) 1 << 27;   // about 46 minutes at 48 kHz
    constexpr juce::int64 maximumSamples = (juce::int64) 1 << 28;             // over all channels: 1 GiB of floats

    // A PCM file whose header names more sample data than the file holds was
    // cut short (an interrupted copy); the decoder would pad it with silence.
    //
    // A compressed file (FLAC, MP3) cannot hold more than a few thousand
    // samples per byte of itself even when silent; a header that claims more
    // would have the decoder fill a huge buffer out of nothing.
    constexpr juce::int64 mostSamplesPerCompressedByte = 4096;

    bool claimsMoreThanItHolds (const juce::AudioFormatReader& reader, const juce::File& file)
    {
        const auto samples = reader.lengthInSamples * (juce::int64) reader.numChannels;
        const auto name = reader.getFormatName();
        if (name == "WAV file" || name == "AIFF file")
            return samples * juce::jmax (1, (int) reader.bitsPerSample / 8) > file.getSize();
        return samples > juce::jmax ((juce::int64) 1, file.getSize()) * mostSamplesPerCompressedByte;
    }
    constexpr double rateToleranceHz = 0.5;
}

bool isSupportedSampleFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".flac" || extension == ".mp3";
}

std::optional<DecodedSample> decodeSampleFile (const juce::File& file, juce::AudioFormatManager& formats, double targetRate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1)
        return std::nullopt;
    if (reader->numChannels > maximumChannels || reader->lengthInSamples > maximumSamplesPerChannel
        || reader->lengthInSamples * (juce::int64) reader->numChannels > maximumSamples
        || ! (reader->sampleRate >= lowestRateHz && reader->sampleRate <= highestRateHz)
        || claimsMoreThanItHolds (*reader, file))
        return std::nullopt;

    DecodedSample decoded;
    decoded.sourceSampleRate = reader->sampleRate;
    try
    {
        decoded.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }

    decoded.buffer.clear();
    if (! reader->read (&decoded.buffer, 0, decoded.buffer.getNumSamples(), 0, true, true))
        return std::nullopt;
    reader.reset();

    for (int ch = 0; ch < decoded.buffer.getNumChannels(); ++ch)
    {
        auto* data = decoded.buffer.getWritePointer (ch);
        for (int i = 0; i < decoded.buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }

    if (targetRate > 0.0 && std::abs (targetRate - decoded.sourceSampleRate) > rateToleranceHz)
        decoded.buffer = resampleBuffer (decoded.buffer, decoded.sourceSampleRate, targetRate);

    return decoded;
}

std::shared_ptr<juce::AudioBuffer<float>> decodePreviewFile (const juce::File& file, double targetRate)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto decoded = decodeSampleFile (file, formats, targetRate);
    if (! decoded)
        return nullptr;

    return std::make_shared<juce::AudioBuffer<float>> (std::move (decoded->buffer));
}

} // namespace vembrik
