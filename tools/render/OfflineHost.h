#pragma once

#include "PlayingTransport.h"
#include "core/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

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
    void begin (const juce::AudioBuffer<float>* input, const juce::AudioBuffer<float>* sidechain);
    int totalSamples() const noexcept       { return total; }

    // Renders the block that starts at `start` of the run.
    void renderBlock (int start, int numSamples);

    // With `trimLatency` the output lines up with the input sample for sample
    // and has its length; otherwise it is the raw output, latency first.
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
    const juce::AudioBuffer<float>* input = nullptr;
    const juce::AudioBuffer<float>* sidechain = nullptr;
    int total = 0, latency = 0;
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

juce::String hitsCsv (const std::vector<RenderedHit>& hits);

} // namespace vembrik::render
