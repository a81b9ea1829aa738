#pragma once

#include "engine/AnalysisFeed.h"
#include "engine/EngineInbox.h"
#include "engine/EngineParameters.h"
#include "engine/FilterBank.h"
#include "engine/HistoryRings.h"
#include "engine/PlayedHitLog.h"
#include "engine/TimeConstants.h"
#include "engine/TransientDetector.h"
#include "engine/VelocityMapping.h"
#include "engine/VoicePool.h"
#include "engine/VoiceSelection.h"
#include "link/LinkProcessing.h"

#include <atomic>
#include <cstdint>

namespace vembrik
{

// What the host's play head says about the block's first sample.
struct HostTransport
{
    bool hasPosition = false;   // false as well when there is no play head
    bool isPlaying = false;
    int64_t timeInSamples = 0;
};

// The channel layout of one block as the host hands it over.
struct BlockLayout
{
    int mainInputChannels = 1;  // channels of the main input bus
    int keyChannels = 0;        // channels of the sidechain bus (0 when disabled)
    int outputChannels = 2;
};

// The values the analysis feed and the editor read about the last hit.
struct HitReport
{
    float lastHitLevel = 0.0f, lastHitVelocity = 0.0f;
    bool hitFiredFlag = false, voiceStartedFlag = false;
    int64_t lastTriggerTime = -1;
    int lastHitColumn = 0, lastHitRow = 0;
    float pendingPeak = 0.0f;
};

// The trigger engine: the block frame and the per-sample road of a hit, from
// the input through the detector, the waiting hits, the voices and the mix.
class TriggerEngine
{
public:
    static constexpr double lookAheadSeconds = 0.0232;
    static constexpr float filterMoveThresholdHz = 0.5f;

    TriggerEngine (const EngineParameters& parameters, EngineInbox& inbox, InstanceLinkIdentity& linkIdentity);

    // Message thread, never during a block. Returns the look-ahead in samples,
    // which the host is told as the latency.
    int prepare (double sampleRate, int mainInputChannels);

    // Audio thread. The buffer holds the main input channels, then the
    // sidechain's; outputs 0 and 1 are written in place.
    void process (juce::AudioBuffer<float>& buffer, const BlockLayout& layout, const HostTransport& transport) noexcept;

    int getHistoryLength() const noexcept           { return history.historyLength; }
    int chooseVoiceIndex() const noexcept           { return voices.chooseVoiceIndex (chunkSample); }

    //==============================================================================
    // State, readable by tests and the processor.
    DetectorTuning detectorTuning;
    ProcessingTimeConstants timeConstants;
    double currentSampleRate = 44100.0;
    double timeConstantsRate = 0.0;

    HistoryRings history;
    juce::AudioBuffer<float> dryDelay;
    int64_t sampleClock = 0;
    std::atomic<bool> wasPlaying { false };
    int64_t lastBlockPosition = -1;
    bool hasLastBlockPosition = false;
    int32_t blockCounter = 0;
    float appliedHighPassHz = defaultValueOf (ParameterIndex::inputHPF);
    float appliedLowPassHz = defaultValueOf (ParameterIndex::inputLPF);

    FilterBank filters;
    TransientDetector detector;
    WaitingHitQueue pendingHits;
    LevelTracker levels;
    int64_t lastFiredOnsetTime = -1;
    RoundRobin roundRobin;
    VoicePool voices;
    FilePreview preview;
    LinkProcessing link;
    HitReport hits;
    PlayedHitLog playedHits;
    AnalysisFeed analysis;

    BlockParameters block;
    VelocityBlockValues velocity;

    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f };

    // The detector's chunk stages run the AVX2 build where the processor has
    // it, chosen at preparation; tests clear `allowWideInstructions` before
    // preparing to run the baseline build on any machine.
    bool allowWideInstructions = true;
    bool usesWideInstructions() const noexcept      { return wideInstructions; }

    void updateProcessingTimeConstants() noexcept;

private:
    // Where the block's samples come from and go to.
    struct BlockChannels
    {
        int bufferChannels = 0, numSamples = 0;
        int inputChannels = 1;          // main input channels used: 1 or 2
        int keyChannels = 0;            // sidechain channels used: 0 to 2
        const float* input[2] {};       // channel 1 null for a mono input
        const float* key[2] {};
        float* output[2] {};            // channel 1 null for a mono output
        float* dry[2] {};               // the dry delay, per input channel
    };

    // What the front of the road leaves per sample of a chunk.
    struct FrontChunk
    {
        alignas (16) std::array<ChunkValues, 2> x {};   // the input, a non-finite sample read as silence
        alignas (16) ChunkValues inputPeak {};          // largest |x|
        alignas (16) ChunkValues signedPeak {};         // the x of largest magnitude, sign kept
        alignas (16) ChunkValues gate {};               // the gate's gain g
        alignas (16) ChunkValues attackEnvelope {}, bodyEnvelope {};   // the gate's e2 and e3, for the analysis feed
        // One channel's detection path on the AVX2 path, before the maxima over the channels.
        alignas (16) ChunkValues gated {}, detection {}, low {}, mid {}, high {};
    };

    struct BlockPeaks
    {
        float input = 0.0f, output = 0.0f;
    };

    enum class TransportReset { start, jumpBack };

    void handleTransport (const HostTransport& transport) noexcept;
    void resetForTransport (TransportReset kind) noexcept;
    // Finds the block's channels, and clears the outputs that carry no input.
    BlockChannels locateChannels (juce::AudioBuffer<float>& buffer, const BlockLayout& layout) noexcept;
    void borrowLayerSet() noexcept;
    void takeRequests() noexcept;       // the flags the message thread raised since the last block
    void releaseBorrowed() noexcept;
    void readParameters() noexcept;
    void updateFilterCutoffs() noexcept;
    void prepareBlockValues (const LayerSet* set, int keyChannels) noexcept;
    void serveCellRequest (const LayerSet* set) noexcept;

    void processChunk (const BlockChannels& io, const HostTransport& transport, int chunkStart, int chunkLength,
                       BlockPeaks& peaks) noexcept;
    void frontOfChunk (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept;
    void frontOfChunkBaseline (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept;
    void frontOfChunkWide (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept;
    void frontStages (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept;
    void roadOfChunk (const HostTransport& transport, int chunkStart, int chunkLength) noexcept;
    void roadOfChunkBaseline (const HostTransport& transport, int chunkStart, int chunkLength) noexcept;
    void roadOfChunkWide (const HostTransport& transport, int chunkStart, int chunkLength) noexcept;
    void roadSamples (const HostTransport& transport, int chunkStart, int chunkLength) noexcept;
    void readInput (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept;
    bool gateRestsThroughChunk (int chunkLength) noexcept;
    void gateChunk (int chunkLength) noexcept;
    float gateOneSample (TransientDetector::Gate& gate, size_t i) noexcept;
    void filterAndDelay (const BlockChannels& io, int chunkLength, bool gateInLoop) noexcept;
    void keyChunk (const BlockChannels& io, int chunkStart, int chunkLength) noexcept;
    void filterChannel (const BlockChannels& io, int channel, int chunkLength, bool gateInLoop) noexcept;
    void processSample (int s, int64_t engineTime) noexcept;
    void restartPreviewWhenPublished() noexcept;
    void recordFeatures (int s) noexcept;
    void takeOnsetCandidate (int s, int64_t engineTime) noexcept;
    void keepPreviewForMix() noexcept;
    void accumulateAnalysis (int s, int64_t engineTime) noexcept;
    void advanceHistory() noexcept;
    void renderVoices (int chunkLength) noexcept;
    void mixChunk (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept;
    static float largestMagnitude (const float* values, int length, float start) noexcept;

    void updateWaitingHits (float gatedPeak, const LayerSet* set) noexcept;
    void fireHead (PendingHit& head, const LayerSet& set) noexcept;
    bool transferCandidate (int64_t now, int64_t clock, int32_t stamp) noexcept;
    void retryTransfer (int64_t now) noexcept;
    bool startVoice (const LayerSet& set, int column, int row, float gain, int64_t triggerTime) noexcept;
    void tickRoundRobinTimeout() noexcept;

    const EngineParameters params;
    EngineInbox& inbox;

    // Per chunk of a block: the road's stages' values, the dry samples, the
    // preview and the voices' sum.
    static_assert (VoicePool::maxChunk <= detectorChunkCapacity);
    struct ChunkBuffers
    {
        FrontChunk front;
        DetectionChunk detection;
        FeatureChunk features;
        std::array<float, VoicePool::maxChunk> dryL {}, dryR {}, previewL {}, previewR {}, wetL {}, wetR {};
    };
    ChunkBuffers chunk;
    int chunkSample = 0;

    // Per block
    const LayerSet* blockLayers = nullptr;
    const juce::AudioBuffer<float>* blockPreview = nullptr;
    bool hasLayers = false;
    bool feedOpen = false;          // an editor is open: the analysis feed runs

    bool wideInstructions = false;
};

} // namespace vembrik
