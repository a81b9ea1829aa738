#pragma once

#include "PlayingTransport.h"
#include "core/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>
#include <vector>

namespace vembrik::render
{

// A hit as the renderer reports it, on the input's timeline.
struct RenderedHit
{
    int64_t onsetSample = 0;    // where the triggered sample starts in the trimmed output
    float level = 0, velocity = 0;
    int column = 0, row = 0;
};

// Audio a run reads a block at a time: a file on disk, read as it goes, or a
// buffer in memory.
class RenderInput
{
public:
    virtual ~RenderInput() = default;

    virtual int numChannels() const = 0;
    virtual int64_t length() const = 0;     // samples per channel
    virtual double sampleRate() const = 0;

    // `count` samples from `start` into `count` samples of `destination` from
    // its sample 0, channels `firstChannel` on: channel k takes the input's
    // channel min(k, last); silence past the end.
    virtual void read (juce::AudioBuffer<float>& destination, int firstChannel, int channels, int64_t start, int count) const = 0;
};

// A buffer as an input (not copied: it must outlive the input).
std::unique_ptr<RenderInput> inputOf (const juce::AudioBuffer<float>& buffer, double sampleRate);

// A file as an input, read block by block (any length its format holds);
// nullptr for a missing file and for one that the sample loader refuses by
// its header, its stream or its kind.
std::unique_ptr<RenderInput> openInputFile (const juce::File& file);

// One processor driven block by block like a host, offline.
class OfflineInstance
{
public:
    // Without `keepOutput` only the hits are collected: an analysis pass over
    // a long track needs no copy of its output.
    OfflineInstance (double sampleRate, int inputChannels, int sidechainChannels, int blockSize, bool keepOutput = true);

    // Sets a parameter by identifier and plain value; false for an unknown identifier.
    bool setParameter (const juce::String& id, float plainValue);

    // Starts a run over the input (and an optional sidechain), flushed
    // through the delay: `totalSamples()` are rendered block by block.
    void begin (const RenderInput* input, const RenderInput* sidechain);
    void begin (const juce::AudioBuffer<float>* input, const juce::AudioBuffer<float>* sidechain);
    int64_t totalSamples() const noexcept   { return total; }

    // Renders the block that starts at `start` of the run.
    void renderBlock (int64_t start, int numSamples);

    // Hands every block's output on as it is rendered: with `trimLatency`
    // it lines up with the input sample for sample and has its length;
    // otherwise it is the raw output, latency first. `sink` gets the block
    // and the part of it that belongs to the output.
    using OutputSink = std::function<void (const juce::AudioBuffer<float>& block, int first, int count)>;
    void streamOutput (OutputSink sink, bool trimLatency);

    // The whole output kept (with `keepOutput`), as `streamOutput` would give it.
    juce::AudioBuffer<float> finish (bool trimLatency) const;

    int getBlockSize() const noexcept       { return blockSize; }

    std::vector<RenderedHit> hits;
    NewProjectAudioProcessor processor;

private:
    void collectHits();

    PlayingTransport playHead;
    int blockSize;
    int mainChannels, keyChannels;
    juce::AudioBuffer<float> scratch, raw;
    juce::MidiBuffer midi;
    const RenderInput* input = nullptr;
    const RenderInput* sidechain = nullptr;
    std::unique_ptr<RenderInput> ownInput, ownSidechain;    // buffers handed to `begin`, wrapped
    OutputSink sink;
    bool sinkTrimsLatency = true;
    int64_t total = 0;
    int latency = 0;
    bool keepOutput;
};

// Renders instances in lock-step on one timeline, block by block, as a host
// runs the tracks of a session; a progress bar on stderr when asked.
void renderTogether (std::vector<OfflineInstance*> instances, bool showProgress);

// Reads a whole audio file; nullopt when it is missing or undecodable.
struct DecodedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0;
};
std::optional<DecodedAudio> readAudioFile (const juce::File& file);

// Writes 32-bit float WAV (the renderer stages its outputs: see StagedOutputs).
bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

// A 32-bit float WAV written as it goes (RF64 past 4 GB); the header is
// complete once the writer is destroyed. nullptr when the file cannot be made.
std::unique_ptr<juce::AudioFormatWriter> openFloatWavWriter (const juce::File& file, double sampleRate, int channels);

juce::String hitsCsv (const std::vector<RenderedHit>& hits);

} // namespace vembrik::render
