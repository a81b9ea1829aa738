#include "OfflineHost.h"

#include "core/ProcessorInternals.h"
#include "samples/SampleFiles.h"

#include <unistd.h>

namespace vembrik::render
{

OfflineInstance::OfflineInstance (double sampleRate, int inputChannels, int sidechainChannels, int block, bool keep)
    : blockSize (juce::jmax (1, block)),
      mainChannels (juce::jlimit (1, 2, inputChannels)),
      keyChannels (juce::jlimit (0, 2, sidechainChannels)),
      keepOutput (keep)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (mainChannels);
    layout.inputBuses.getReference (1) = keyChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (keyChannels)
                                                          : juce::AudioChannelSet::disabled();
    processor.setBusesLayout (layout);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    scratch.setSize (juce::jmax (2, mainChannels + keyChannels), blockSize);
}

bool OfflineInstance::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    return true;
}

void OfflineInstance::collectHits()
{
    ProcessorInternals::engine (processor).playedHits.drain ([&] (const PlayedHit& h)
    {
        hits.push_back ({ h.startClock - latency, h.level, h.velocity, h.column, h.row });
    });
}

void OfflineInstance::begin (const juce::AudioBuffer<float>* in, const juce::AudioBuffer<float>* side)
{
    input = in;
    sidechain = side;
    latency = processor.getLatencySamples();
    total = (in != nullptr ? in->getNumSamples() : 0) + latency;   // the tail of the delay is flushed
    raw.setSize (2, keepOutput ? total : 0);
    raw.clear();
    playHead.position = 0;
}

void OfflineInstance::renderBlock (int start, int n)
{
    scratch.clear();
    auto copyInto = [&] (const juce::AudioBuffer<float>* from, int firstChannel, int channels)
    {
        if (from == nullptr)
            return;
        const auto available = juce::jlimit (0, n, from->getNumSamples() - start);
        for (int ch = 0; ch < channels && available > 0; ++ch)
            scratch.copyFrom (firstChannel + ch, 0, *from, juce::jmin (ch, from->getNumChannels() - 1), start, available);
    };
    copyInto (input, 0, mainChannels);
    copyInto (sidechain, mainChannels, keyChannels);

    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), n);
    playHead.position = start;
    processor.processBlock (view, midi);
    collectHits();

    const auto keep = keepOutput ? juce::jlimit (0, n, total - start) : 0;
    for (int ch = 0; ch < 2 && keep > 0; ++ch)
        raw.copyFrom (ch, start, scratch, ch, 0, keep);
}

juce::AudioBuffer<float> OfflineInstance::finish (bool trimLatency) const
{
    jassert (keepOutput);
    if (! trimLatency || input == nullptr)
        return raw;

    juce::AudioBuffer<float> trimmed (2, input->getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        trimmed.copyFrom (ch, 0, raw, ch, latency, input->getNumSamples());
    return trimmed;
}

void renderTogether (std::vector<OfflineInstance*> instances, bool showProgress)
{
    if (instances.empty())
        return;

    int total = 0;
    for (auto* i : instances)
        total = juce::jmax (total, i->totalSamples());
    const auto blockSize = instances.front()->getBlockSize();

    int lastPercent = -1;
    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, total - start);
        for (auto* i : instances)
            i->renderBlock (start, n);

        if (showProgress)
        {
            const auto percent = (int) (100.0 * (start + n) / juce::jmax (1, total));
            if (percent != lastPercent)
            {
                lastPercent = percent;
                const auto filled = percent / 4;
                std::fprintf (stderr, "\r[%.*s%*s] %3d%%", filled, "#########################", 25 - filled, "", percent);
            }
        }
    }
    if (showProgress)
        std::fprintf (stderr, "\n");
}

std::optional<DecodedAudio> readAudioFile (const juce::File& file)
{
    // The same checks as for sample files: absurd headers, cut-short data
    // and non-finite samples are caught in one place.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // A value far beyond real audio in an input is the trigger's to hear as silence.
    auto decoded = decodeSampleFile (file, formats, 0.0, true);
    if (! decoded)
        return std::nullopt;

    return DecodedAudio { std::move (decoded->buffer), decoded->sourceSampleRate };
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    if (stream == nullptr || ! stream->setPosition (0) || ! stream->truncate().wasOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                           (unsigned) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();   // owned by the writer now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::String hitsCsv (const std::vector<RenderedHit>& hits)
{
    juce::String csv ("onset_sample,level,velocity,column,row\n");
    for (const auto& h : hits)
        csv << juce::String (h.onsetSample) << "," << juce::String (h.level, 6) << "," << juce::String (h.velocity, 6)
            << "," << h.column << "," << h.row << "\n";
    return csv;
}

} // namespace vembrik::render
