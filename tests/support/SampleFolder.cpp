/*
 * Gives each test a temporary folder for sample files, made on construction and deleted with its
 * contents on destruction. write chooses a writer and bit depth per format, and writeLevel and
 * bufferOf build the buffers to write.
 */
#include "SampleFolder.h"

namespace vembrik::testing
{

SampleFolder::SampleFolder()
    : folder (juce::File::createTempFile ("samples"))
{
    // createTempFile only picks an unused name; the directory is made here.
    folder.createDirectory();
}

SampleFolder::~SampleFolder()
{
    folder.deleteRecursively();
}

juce::File SampleFolder::write (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate, Format format,
                                const juce::StringPairArray& metadata)
{
    const auto file = folder.getChildFile (name);
    file.getParentDirectory().createDirectory();
    // Any old file is deleted first, since a JUCE output stream opened on an existing file appends
    // to it.
    file.deleteFile();

    std::unique_ptr<juce::AudioFormat> type;
    // 24 bits stays for AIFF and FLAC; WAV sets 32 or 16.
    int bits = 24;
    switch (format)
    {
        case Format::wav:  type = std::make_unique<juce::WavAudioFormat>(); bits = 32; break;
        case Format::wav16: type = std::make_unique<juce::WavAudioFormat>(); bits = 16; break;
        case Format::aiff: type = std::make_unique<juce::AiffAudioFormat>(); break;
        case Format::flac: type = std::make_unique<juce::FlacAudioFormat>(); break;
    }

    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (type->createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bits, metadata, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    // The stream is released only once a writer exists, because the writer now owns it; on failure
    // the unique_ptr still deletes it.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

juce::File SampleFolder::writeLevel (const juce::String& name, float amplitude, int samples, double rate)
{
    // Samples alternate +amplitude and -amplitude, starting positive at index 0.
    return write (name, bufferOf (1, samples, [amplitude] (int, int i) { return i % 2 == 0 ? amplitude : -amplitude; }), rate);
}

juce::File SampleFolder::writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// Fills channel by channel, calling value once for each (channel, index) pair.
juce::AudioBuffer<float> bufferOf (int channels, int samples, const std::function<float (int, int)>& value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, value (ch, i));
    return b;
}

} // namespace vembrik::testing
