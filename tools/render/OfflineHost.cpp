/*
 * Hosts the plugin processor offline, the way a host drives it block by block. An OfflineInstance
 * fixes its bus layout, rate and block size when built; begin must start a run before any
 * renderBlock, and finish reads the kept output afterwards. Each block reads input and sidechain
 * through RenderInput into one scratch buffer and runs processBlock on it. It then drains the hits
 * the engine played, shifted back by the latency, and copies output channels 0 and 1 to the kept
 * output and to the sink. renderTogether runs several instances on one timeline; the remaining
 * functions adapt buffers and files as inputs and write WAV and CSV.
 */
#include "OfflineHost.h"

#include "core/ProcessorInternals.h"
#include "samples/SampleFiles.h"

#include <unistd.h>

namespace vembrik::render
{

// Block size at least 1, main input one or two channels, sidechain none to two; the layout is set
// before prepareToPlay so the processor prepares for the channels it will get.
OfflineInstance::OfflineInstance (double sampleRate, int inputChannels, int sidechainChannels, int block, bool keep)
    : blockSize (juce::jmax (1, block)),
      mainChannels (juce::jlimit (1, 2, inputChannels)),
      keyChannels (juce::jlimit (0, 2, sidechainChannels)),
      keepOutput (keep)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (mainChannels);
    // Bus 1 is the sidechain, disabled when there is none.
    layout.inputBuses.getReference (1) = keyChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (keyChannels)
                                                          : juce::AudioChannelSet::disabled();
    processor.setBusesLayout (layout);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // At least two channels because output is always taken from channels 0 and 1, even for a mono
    // input; main channels come first, sidechain after, 4 for stereo with a stereo key.
    scratch.setSize (juce::jmax (2, mainChannels + keyChannels), blockSize);
}

bool OfflineInstance::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
        return false;
    // The plain value is mapped into the parameter's 0–1 range before it is set.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    return true;
}

void OfflineInstance::collectHits()
{
    ProcessorInternals::engine (processor).playedHits.drain ([&] (const PlayedHit& h)
    {
        // Taking off the latency read at begin puts the onset on the trimmed output's timeline, as
        // RenderedHit describes it.
        hits.push_back ({ h.startClock - latency, h.level, h.velocity, h.column, h.row });
    });
}

namespace
{
    class BufferInput : public RenderInput
    {
    public:
        BufferInput (const juce::AudioBuffer<float>& b, double r) : buffer (b), rate (r) {}

        int numChannels() const override        { return buffer.getNumChannels(); }
        int64_t length() const override         { return buffer.getNumSamples(); }
        double sampleRate() const override      { return rate; }

        void read (juce::AudioBuffer<float>& destination, int firstChannel, int channels, int64_t start, int count) const override
        {
            // A start at or past the end gives 0 available, so the channel stays cleared.
            const auto available = (int) juce::jlimit<int64_t> (0, count, length() - start);
            for (int ch = 0; ch < channels; ++ch)
            {
                destination.clear (firstChannel + ch, 0, count);
                if (available > 0 && buffer.getNumChannels() > 0)
                    destination.copyFrom (firstChannel + ch, 0, buffer, juce::jmin (ch, buffer.getNumChannels() - 1), (int) start, available);
            }
        }

    private:
        // Held by reference, so the buffer must outlive this input.
        const juce::AudioBuffer<float>& buffer;
        double rate;
    };

    class FileInput : public RenderInput
    {
    public:
        explicit FileInput (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r)) {}

        int numChannels() const override        { return (int) reader->numChannels; }
        int64_t length() const override         { return reader->lengthInSamples; }
        double sampleRate() const override      { return reader->sampleRate; }

        void read (juce::AudioBuffer<float>& destination, int firstChannel, int channels, int64_t start, int count) const override
        {
            // Resized to the block without reallocating when already large enough, then zeroed, so
            // samples past the file's end stay silent.
            block.setSize (numChannels(), count, false, false, true);
            block.clear();
            const auto available = (int) juce::jlimit<int64_t> (0, count, length() - start);
            if (available > 0)
                reader->read (&block, 0, available, start, true, true);
            for (int ch = 0; ch < channels; ++ch)
                destination.copyFrom (firstChannel + ch, 0, block, juce::jmin (ch, numChannels() - 1), 0, count);
        }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        // mutable so the const read can reuse one buffer across calls.
        mutable juce::AudioBuffer<float> block;
    };
}

std::unique_ptr<RenderInput> inputOf (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return std::make_unique<BufferInput> (buffer, sampleRate);
}

std::unique_ptr<RenderInput> openInputFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto reader = openAudioFile (file, formats);
    if (reader == nullptr)
        return nullptr;
    return std::make_unique<FileInput> (std::move (reader));
}

void OfflineInstance::begin (const juce::AudioBuffer<float>* in, const juce::AudioBuffer<float>* side)
{
    const auto rate = processor.getSampleRate();
    // Wrapped at the processor's rate and kept here, so the pointers passed on stay valid for the
    // run; the buffers themselves must outlive it.
    ownInput = in != nullptr ? inputOf (*in, rate) : nullptr;
    ownSidechain = side != nullptr ? inputOf (*side, rate) : nullptr;
    begin (ownInput.get(), ownSidechain.get());
}

void OfflineInstance::begin (const RenderInput* in, const RenderInput* side)
{
    input = in;
    sidechain = side;
    // Read once per run: the total, the hit offset and the trimming all use this value.
    latency = processor.getLatencySamples();
    total = (in != nullptr ? in->length() : 0) + latency;   // the tail of the delay is flushed
    // Without keepOutput the buffer has no samples and renderBlock copies none.
    raw.setSize (2, keepOutput ? (int) total : 0);
    raw.clear();
    // hits is not cleared here, so hits from an earlier run stay in front.
    playHead.position = 0;
}

void OfflineInstance::streamOutput (OutputSink s, bool trimLatency)
{
    sink = std::move (s);
    sinkTrimsLatency = trimLatency;
}

void OfflineInstance::renderBlock (int64_t start, int n)
{
    // Cleared first so channels no input writes, like channel 1 for a mono input, reach the
    // processor as silence.
    scratch.clear();
    if (input != nullptr)
        input->read (scratch, 0, mainChannels, start, n);
    if (sidechain != nullptr && keyChannels > 0)
        sidechain->read (scratch, mainChannels, keyChannels, start, n);

    // A view sharing scratch's memory over its first n samples, so a run's last block can be
    // shorter than blockSize.
    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), n);
    playHead.position = start;
    processor.processBlock (view, midi);
    collectHits();

    // Clipped to the run's total, so a block past this instance's end keeps nothing.
    const auto keep = keepOutput ? (int) juce::jlimit<int64_t> (0, n, total - start) : 0;
    for (int ch = 0; ch < 2 && keep > 0; ++ch)
        raw.copyFrom (ch, (int) start, scratch, ch, 0, keep);

    if (sink)
    {
        // Trimmed, the output is the part of the run from the latency on, as long as the input.
        const auto from = sinkTrimsLatency ? (int64_t) latency : 0;
        // With latency 64, block 256 and total 1 064, the first block hands on samples 64 to 255,
        // the next three all 256, the one at 1 024 only 40: 1 000 samples, the input's length.
        const auto first = juce::jlimit<int64_t> (0, n, from - start);
        const auto end = juce::jlimit<int64_t> (0, n, total - start);
        if (end > first)
            sink (scratch, (int) first, (int) (end - first));
    }
}

juce::AudioBuffer<float> OfflineInstance::finish (bool trimLatency) const
{
    jassert (keepOutput);
    // Untrimmed, or with no input to give a length, the run is returned as recorded, latency
    // first.
    if (! trimLatency || input == nullptr)
        return raw;

    const auto length = (int) input->length();
    juce::AudioBuffer<float> trimmed (2, length);
    for (int ch = 0; ch < 2; ++ch)
        trimmed.copyFrom (ch, 0, raw, ch, latency, length);
    return trimmed;
}

void renderTogether (std::vector<OfflineInstance*> instances, bool showProgress)
{
    if (instances.empty())
        return;

    int64_t total = 0;
    for (auto* i : instances)
        total = juce::jmax (total, i->totalSamples());
    // Every instance gets blocks of the first instance's size.
    const auto blockSize = instances.front()->getBlockSize();

    int lastPercent = -1;
    for (int64_t start = 0; start < total; start += blockSize)
    {
        const auto n = (int) juce::jmin ((int64_t) blockSize, total - start);
        for (auto* i : instances)
            i->renderBlock (start, n);

        if (showProgress)
        {
            // Percent of the longest run done; the bar has 25 cells of 4 % each, so 50 % shows 12
            // filled and 13 blank.
            const auto percent = (int) (100.0 * (double) (start + n) / (double) juce::jmax ((int64_t) 1, total));
            if (percent != lastPercent)
            {
                lastPercent = percent;
                const auto filled = percent / 4;
                // The carriage return brings the cursor back so each update overwrites the last;
                // it prints only when the whole percent changes.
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

    // Only the decoded buffer and the file's own sample rate are handed on.
    return DecodedAudio { std::move (decoded->buffer), decoded->sourceSampleRate };
}

std::unique_ptr<juce::AudioFormatWriter> openFloatWavWriter (const juce::File& file, double sampleRate, int channels)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    // createOutputStream keeps an existing file and writes at its end, so it is rewound and
    // truncated before a new WAV goes in.
    if (stream == nullptr || ! stream->setPosition (0) || ! stream->truncate().wasOk())
        return nullptr;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned) channels, 32, {}, 0));
    // On failure the stream stays owned here and is deleted on return; on success releasing it
    // avoids deleting it twice.
    if (writer != nullptr)
        stream.release();   // owned by the writer now
    return writer;
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto writer = openFloatWavWriter (file, sampleRate, audio.getNumChannels());
    // The writer is destroyed on return, which completes the WAV header.
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::String hitsCsv (const std::vector<RenderedHit>& hits)
{
    // One row per hit in the given order, level and velocity with six decimals.
    juce::String csv ("onset_sample,level,velocity,column,row\n");
    for (const auto& h : hits)
        csv << juce::String (h.onsetSample) << "," << juce::String (h.level, 6) << "," << juce::String (h.velocity, 6)
            << "," << h.column << "," << h.row << "\n";
    return csv;
}

} // namespace vembrik::render
