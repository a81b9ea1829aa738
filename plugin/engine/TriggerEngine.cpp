/*
 * The block frame of the trigger engine: preparation sizes the look-ahead and the dry delay and
 * returns every stage to rest, the transport handler tells a fresh start from a loop jump, and
 * process runs a block in a fixed order. A block moves the transport first, then locates channels,
 * borrows the layer set, takes the message thread's requests, reads parameters once, moves filter
 * cutoffs and fills the per-block detector, velocity and link values. It then runs the chunks and
 * publishes the meters. The borrowed layer set and preview buffer are valid only until
 * releaseBorrowed at the block's end.
 */
#include "engine/TriggerEngine.h"

#include "engine/PlainNumbers.h"
#include "engine/WideExponential.h"
#include "engine/WideInstructions.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

TriggerEngine::TriggerEngine (const EngineParameters& parameters, EngineInbox& engineInbox, InstanceLinkIdentity& linkIdentity)
    : detector (timeConstants, detectorTuning), link (linkIdentity), params (parameters), inbox (engineInbox)
{
    roundRobin.seed (RoundRobin::constructionSeed);
    prepare (currentSampleRate, 1);
    // prepare seeds the round robin from the clock; seeding again afterwards leaves a freshly
    // built engine on the fixed construction seed until the host prepares it.
    roundRobin.seed (RoundRobin::constructionSeed);
}

void TriggerEngine::updateProcessingTimeConstants() noexcept
{
    // Written as a negation so that a NaN rate is rejected too; the previous time constants then
    // stay.
    if (! (currentSampleRate > 0.0))
        return;
    timeConstants = ProcessingTimeConstants::compute (currentSampleRate, detectorTuning);
}

int TriggerEngine::prepare (double sampleRate, int mainInputChannels)
{
    currentSampleRate = sampleRate;
    wideInstructions = allowWideInstructions && wideInstructionsAvailable();
    detector.wideInstructions = wideInstructions;
    detector.wideExponential = wideInstructions && wideExponentialAvailable();
    updateProcessingTimeConstants();
    timeConstantsRate = sampleRate;

    // The look-ahead in samples, for example 44100 · 0.0232 = 1023.12, so 1023, and 48000 · 0.0232
    // = 1113.6, so 1114; a zero rate still gives 1, and the ring's capacity caps it.
    history.historyLength = (int) std::clamp<int64_t> (roundHalfEven (sampleRate * lookAheadSeconds), 1, HistoryRings::capacity);

    const auto channels = std::max (1, mainInputChannels);
    // The dry delay is reallocated only when its shape changes, but it is cleared on every
    // preparation.
    if (dryDelay.getNumChannels() != channels || dryDelay.getNumSamples() != history.historyLength)
        dryDelay.setSize (channels, history.historyLength);
    dryDelay.clear();

    history.historyWriteIndex = 0;
    history.clear();
    sampleClock = 0;

    appliedHighPassHz = defaultValueOf (ParameterIndex::inputHPF);
    appliedLowPassHz = defaultValueOf (ParameterIndex::inputLPF);
    // The filters start at the parameters' default cutoffs; updateFilterCutoffs moves them to the
    // block's values once they differ by more than the threshold.
    filters.prepare (sampleRate > 0.0 ? sampleRate : 44100.0, appliedHighPassHz, appliedLowPassHz);

    detector.reset (TransientDetector::Reset::preparation);
    pendingHits.clear();
    levels.reset();
    lastFiredOnsetTime = -1;
    voices.stopAll();
    preview.stop();
    hits = {};
    roundRobin.reset();
    roundRobin.rrTimeoutCounter = 0;
    // Mixing the wall clock into the seed gives each preparation a different round-robin sequence.
    roundRobin.seed ((uint32_t) juce::Time::currentTimeMillis() ^ RoundRobin::constructionSeed);
    link.prepare();
    inbox.cellPreviewPending.store (false);
    wasPlaying = false;
    lastBlockPosition = -1;
    hasLastBlockPosition = false;
    inputPeak = outputPeak = 0.0f;
    analysis.resetAccumulator();
    return history.historyLength;
}

//==============================================================================
void TriggerEngine::handleTransport (const HostTransport& t) noexcept
{
    if (! t.hasPosition)
    {
        // Without a position the playing state is forgotten, so the next block that plays counts
        // as a start.
        wasPlaying = false;
        hasLastBlockPosition = false;
        lastBlockPosition = -1;
        return;
    }

    // exchange stores the new state and returns the one from the previous block.
    const auto wasPlayingBefore = wasPlaying.exchange (t.isPlaying);

    if (t.isPlaying && ! wasPlayingBefore)
        resetForTransport (TransportReset::start);
    else if (t.isPlaying && wasPlayingBefore && hasLastBlockPosition && t.timeInSamples + 16 < lastBlockPosition)
        resetForTransport (TransportReset::jumpBack);

    if (t.isPlaying)
    {
        lastBlockPosition = t.timeInSamples;
        hasLastBlockPosition = true;
    }
    else
    {
        hasLastBlockPosition = false;
        lastBlockPosition = -1;
    }
}

// A transport start begins the timeline afresh: clocks, dry delay, key and
// band filters, levels and voices too. A jump back (a loop) keeps all those,
// so that the voices ring on and the delay stays continuous.
void TriggerEngine::resetForTransport (TransportReset kind) noexcept
{
    const bool start = kind == TransportReset::start;
    if (start)
    {
        dryDelay.clear();
        history.historyWriteIndex = 0;
        sampleClock = 0;
        filters.resetKeyAndBands();
        levels.reset();
        voices.stopAll();
        inbox.cellPreviewPending.store (false);
    }

    history.clear();
    detector.reset (start ? TransientDetector::Reset::transportStart : TransientDetector::Reset::jumpBack);
    pendingHits.clear();
    lastFiredOnsetTime = -1;
    link.resetLink();
    analysis.resetAccumulator();

    // The round robin restarts with the transport only in the host-transport reset mode; its
    // timeout counter is cleared in that mode and on every start.
    const bool roundRobinFollowsTransport = (int) params.read (ParameterIndex::rrReset) == (int) RoundRobinReset::hostTransport;
    if (roundRobinFollowsTransport)
        roundRobin.reset();
    if (roundRobinFollowsTransport || start)
        roundRobin.rrTimeoutCounter = 0;
}

//==============================================================================
void TriggerEngine::readParameters() noexcept
{
    block = BlockParameters::read (params);
}

void TriggerEngine::updateFilterCutoffs() noexcept
{
    if (std::abs (block.inputHPF - appliedHighPassHz) > filterMoveThresholdHz)
    {
        appliedHighPassHz = block.inputHPF;
        filters.setHighPass (currentSampleRate, appliedHighPassHz);
    }
    if (std::abs (block.inputLPF - appliedLowPassHz) > filterMoveThresholdHz)
    {
        appliedLowPassHz = block.inputLPF;
        filters.setLowPass (currentSampleRate, appliedLowPassHz);
    }
}

void TriggerEngine::prepareBlockValues (const LayerSet* set, int keyChannels) noexcept
{
    const auto rate = currentSampleRate;

    DetectorBlockValues d;
    // The detail's threshold in dB as a linear amplitude.
    d.thresholdLevel = std::pow (10.0f, detailToThresholdDb (block.detail) / 20.0f);
    // Sensitivity 0.8 or more gives s = 1 and a strength factor of 1; sensitivity 0 gives s = 0.22
    // and a factor of 1 + 0.85 · 0.78² ≈ 1.52, which raises the effective threshold, capped at 1.
    const auto s = std::clamp (std::pow (std::clamp (block.sensitivity / 0.8f, 0.0f, 1.0f), 0.72f) * 0.78f + 0.22f, 0.0f, 1.0f);
    d.strengthFactor = 1.0f + 0.85f * (1.0f - s) * (1.0f - s);
    d.effectiveThreshold = std::min (d.thresholdLevel * d.strengthFactor, 1.0f);
    // The key acts only with at least one sidechain channel and a gate amount above 0.001; an
    // amount of 0.75 scales an engaged key's samples by 0.25.
    d.keyActive = keyChannels >= 1 && block.sidechainGate > 0.001f;
    d.keyEngagedFactor = 1.0f - block.sidechainGate;
    // For example 48000 Hz and 10 ms give 480 samples; never fewer than 1.
    d.retriggerSamples = (int) std::max<int64_t> (1, roundHalfEven (rate * (double) block.retriggerMs / 1000.0));
    detector.prepareBlock (d, rate);

    velocity = VelocityBlockValues::compute (set != nullptr ? (int) set->bins.size() : 0,
                                             block.velocityRangeStart, block.velocityRangeEnd,
                                             block.leveling, block.velocityCurve);

    link.prepareBlock (rate, (float) block.instanceLinkMode, block.instanceLinkWindowMs, d.thresholdLevel,
                       juce::Time::getMillisecondCounter());
}

void TriggerEngine::serveCellRequest (const LayerSet* set) noexcept
{
    // With no layers the short circuit leaves the preview flag raised, so the request waits for a
    // block that has layers.
    if (! hasLayers || ! inbox.cellPreviewPending.exchange (false))
        return;

    const auto column = inbox.cellPreviewBin.load (std::memory_order_acquire);
    const auto row = inbox.cellPreviewRow.load (std::memory_order_acquire);
    // The column played can differ from the one asked for; a negative result means none in the
    // velocity range can play.
    const auto played = findPlayableColumn (*set, column, velocity.startColumn, velocity.endColumn);
    if (played < 0)
        return;

    const auto rows = (int) set->bins[(size_t) played].layers.size();
    // The requested row is clamped into the column's layers and started at full gain at the
    // current clock.
    startVoice (*set, played, std::clamp (row, 0, rows - 1), 1.0f, sampleClock);
}

//==============================================================================
// The block: transport, the borrowed layer set, parameters once, filters; then
// chunk by chunk the road of every hit and the mix; the meters last.
void TriggerEngine::process (juce::AudioBuffer<float>& buffer, const BlockLayout& layout, const HostTransport& transport) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    handleTransport (transport);
    const auto io = locateChannels (buffer, layout);
    borrowLayerSet();
    takeRequests();
    // Voices still sounding are bound to this block's set before any chunk renders.
    if (hasLayers)
        voices.bindTo (*blockLayers);   // sounding voices read this block's set

    readParameters();
    updateFilterCutoffs();
    // The constants are recomputed only when the rate differs from the one they were computed for.
    if (currentSampleRate != timeConstantsRate)
    {
        updateProcessingTimeConstants();
        timeConstantsRate = currentSampleRate;
    }
    prepareBlockValues (blockLayers, io.keyChannels);
    blockPreview = inbox.previewBuffer.borrowForAudio();

    if (io.bufferChannels > 0)
    {
        BlockPeaks peaks;
        // Read once per block, so the analysis feed and the meters follow the editor from the next
        // block on.
        feedOpen = analysis.editorOpenCount.load (std::memory_order_relaxed) >= 1;

        // Chunks of at most VoicePool::maxChunk samples; the last one takes the remainder.
        for (int chunkStart = 0; chunkStart < io.numSamples; chunkStart += VoicePool::maxChunk)
            processChunk (io, transport, chunkStart, std::min (VoicePool::maxChunk, io.numSamples - chunkStart), peaks);

        if (feedOpen)
        {
            inputPeak.store (peaks.input, std::memory_order_relaxed);
            outputPeak.store (peaks.output, std::memory_order_relaxed);
        }
    }

    // Reached on every path, also for a buffer without channels, so the borrows never outlive the
    // block.
    releaseBorrowed();
}

TriggerEngine::BlockChannels TriggerEngine::locateChannels (juce::AudioBuffer<float>& buffer, const BlockLayout& layout) noexcept
{
    BlockChannels io;
    io.bufferChannels = buffer.getNumChannels();
    io.numSamples = buffer.getNumSamples();
    const auto mainChannels = std::min (layout.mainInputChannels, io.bufferChannels);
    // One or two input channels, no more than the dry delay was prepared with, and at least one
    // even for an empty buffer.
    io.inputChannels = std::min ({ mainChannels < 2 ? 1 : 2, dryDelay.getNumChannels(), std::max (io.bufferChannels, 1) });
    // Key channels follow the main ones in the buffer: at most two, and only as many as remain
    // after the main channels.
    io.keyChannels = std::clamp (std::min (layout.keyChannels, io.bufferChannels - mainChannels), 0, 2);
    for (int j = 0; j < io.keyChannels; ++j)
        io.key[j] = buffer.getReadPointer (mainChannels + j);

    // Output channels that carry no input hold whatever the host left there.
    for (int ch = std::max (mainChannels + io.keyChannels, io.inputChannels); ch < std::min (layout.outputChannels, io.bufferChannels); ++ch)
        buffer.clear (ch, 0, io.numSamples);

    // With no channels every pointer stays null.
    if (io.bufferChannels == 0)
        return io;

    io.input[0] = buffer.getReadPointer (0);
    io.input[1] = io.inputChannels == 2 ? buffer.getReadPointer (1) : nullptr;
    io.output[0] = buffer.getWritePointer (0);
    // The second output is written only when both the layout and the buffer have it.
    io.output[1] = layout.outputChannels >= 2 && io.bufferChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
    io.dry[0] = dryDelay.getWritePointer (0);
    io.dry[1] = io.inputChannels == 2 ? dryDelay.getWritePointer (1) : nullptr;
    return io;
}

void TriggerEngine::borrowLayerSet() noexcept
{
    blockLayers = inbox.currentLayerSet.borrowForAudio();
    // An empty set counts as no layers.
    hasLayers = blockLayers != nullptr && ! blockLayers->bins.empty();
    ++blockCounter;
}

void TriggerEngine::takeRequests() noexcept
{
    // Each exchange consumes its flag, so a request is served exactly once.
    if (inbox.stopVoicesRequest.exchange (false))
        voices.stopAll();
    if (inbox.stopPreviewRequest.exchange (false))
        preview.stop();
    if (inbox.roundRobinResetRequest.exchange (false))
    {
        roundRobin.reset();
        roundRobin.rrTimeoutCounter = 0;
    }
}

void TriggerEngine::releaseBorrowed() noexcept
{
    inbox.currentLayerSet.releaseFromAudio();
    inbox.previewBuffer.releaseFromAudio();
    blockLayers = nullptr;
    blockPreview = nullptr;
}

} // namespace vembrik
