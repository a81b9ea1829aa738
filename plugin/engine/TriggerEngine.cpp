#include "engine/TriggerEngine.h"

#include "engine/PlainNumbers.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

namespace
{
    // A non-finite input sample would poison every filter and follower for
    // the rest of the track; it is heard and analysed as silence.
    float finiteOrSilence (float x) noexcept
    {
        return std::isfinite (x) ? x : 0.0f;
    }
}

TriggerEngine::TriggerEngine (const EngineParameters& parameters, EngineInbox& engineInbox, InstanceLinkIdentity& linkIdentity)
    : detector (timeConstants, detectorTuning), link (linkIdentity), params (parameters), inbox (engineInbox)
{
    roundRobin.seed (RoundRobin::constructionSeed);
    prepare (currentSampleRate, 1);
    roundRobin.seed (RoundRobin::constructionSeed);
}

void TriggerEngine::updateProcessingTimeConstants() noexcept
{
    if (! (currentSampleRate > 0.0))
        return;
    timeConstants = ProcessingTimeConstants::compute (currentSampleRate, detectorTuning);
}

int TriggerEngine::prepare (double sampleRate, int mainInputChannels)
{
    currentSampleRate = sampleRate;
    updateProcessingTimeConstants();
    timeConstantsRate = sampleRate;

    history.historyLength = (int) std::clamp<int64_t> (roundHalfEven (sampleRate * lookAheadSeconds), 1, HistoryRings::capacity);

    const auto channels = std::max (1, mainInputChannels);
    if (dryDelay.getNumChannels() != channels || dryDelay.getNumSamples() != history.historyLength)
        dryDelay.setSize (channels, history.historyLength);
    dryDelay.clear();

    history.historyWriteIndex = 0;
    history.clear();
    sampleClock = 0;

    appliedHighPassHz = defaultValueOf (ParameterIndex::inputHPF);
    appliedLowPassHz = defaultValueOf (ParameterIndex::inputLPF);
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
    roundRobin.seed ((uint32_t) juce::Time::currentTimeMillis() ^ RoundRobin::constructionSeed);
    link.prepare();
    inbox.cellPreviewPending.store (false);
    wasPlaying = false;
    lastBlockPosition = -1;
    hasLastBlockPosition = false;
    inputPeak = outputPeak = 0.0f;
    analysis.reset();
    return history.historyLength;
}

//==============================================================================
void TriggerEngine::handleTransport (const HostTransport& t) noexcept
{
    if (! t.hasPosition)
    {
        wasPlaying = false;
        hasLastBlockPosition = false;
        lastBlockPosition = -1;
        return;
    }

    const auto wasPlayingBefore = wasPlaying.exchange (t.isPlaying);

    if (t.isPlaying && ! wasPlayingBefore)
        transportStartReset();
    else if (t.isPlaying && wasPlayingBefore && hasLastBlockPosition && t.timeInSamples + 16 < lastBlockPosition)
        jumpBackReset();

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

void TriggerEngine::transportStartReset() noexcept
{
    dryDelay.clear();
    history.historyWriteIndex = 0;
    history.clear();
    sampleClock = 0;

    filters.resetKeyAndBands();
    detector.reset (TransientDetector::Reset::transportStart);
    pendingHits.clear();
    levels.reset();
    lastFiredOnsetTime = -1;
    voices.stopAll();
    link.resetLink();
    analysis.resetAccumulator();

    if ((int) params.read (ParameterIndex::rrReset) == (int) RoundRobinReset::hostTransport)
        roundRobin.reset();
    roundRobin.rrTimeoutCounter = 0;
    inbox.cellPreviewPending.store (false);
}

void TriggerEngine::jumpBackReset() noexcept
{
    detector.reset (TransientDetector::Reset::jumpBack);
    pendingHits.clear();
    lastFiredOnsetTime = -1;
    history.clear();
    link.resetLink();
    analysis.resetAccumulator();

    if ((int) params.read (ParameterIndex::rrReset) == (int) RoundRobinReset::hostTransport)
    {
        roundRobin.reset();
        roundRobin.rrTimeoutCounter = 0;
    }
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
    d.thresholdLevel = std::pow (10.0f, detailToThresholdDb (block.detail) / 20.0f);
    const auto s = std::clamp (std::pow (std::clamp (block.sensitivity / 0.8f, 0.0f, 1.0f), 0.72f) * 0.78f + 0.22f, 0.0f, 1.0f);
    d.strengthFactor = 1.0f + 0.85f * (1.0f - s) * (1.0f - s);
    d.effectiveThreshold = std::min (d.thresholdLevel * d.strengthFactor, 1.0f);
    d.keyActive = keyChannels >= 1 && block.sidechainGate > 0.001f;
    d.keyEngagedFactor = 1.0f - block.sidechainGate;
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
    if (! hasLayers || ! inbox.cellPreviewPending.exchange (false))
        return;

    const auto column = inbox.cellPreviewBin.load (std::memory_order_acquire);
    const auto row = inbox.cellPreviewRow.load (std::memory_order_acquire);
    const auto played = findPlayableColumn (*set, column, velocity.startColumn, velocity.endColumn);
    if (played < 0)
        return;

    const auto rows = (int) set->bins[(size_t) played].layers.size();
    startVoice (*set, played, std::clamp (row, 0, rows - 1), 1.0f, sampleClock);
}

//==============================================================================
void TriggerEngine::process (juce::AudioBuffer<float>& buffer, const BlockLayout& layout, const HostTransport& transport) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    handleTransport (transport);

    const auto bufferChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto mainChannels = std::min (layout.mainInputChannels, bufferChannels);
    const auto inputChannels = std::min ({ mainChannels < 2 ? 1 : 2, dryDelay.getNumChannels(), std::max (bufferChannels, 1) });
    const auto keyChannels = std::clamp (std::min (layout.keyChannels, bufferChannels - mainChannels), 0, 2);
    const float* keyData[2] = { nullptr, nullptr };
    for (int j = 0; j < keyChannels; ++j)
        keyData[j] = buffer.getReadPointer (mainChannels + j);

    // Output channels that carry no input hold whatever the host left there.
    for (int ch = std::max (mainChannels + keyChannels, inputChannels); ch < std::min (layout.outputChannels, bufferChannels); ++ch)
        buffer.clear (ch, 0, numSamples);

    blockLayers = inbox.currentLayerSet.borrowForAudio();
    hasLayers = blockLayers != nullptr && ! blockLayers->bins.empty();
    ++blockCounter;

    if (inbox.stopVoicesRequest.exchange (false))
        voices.stopAll();
    if (hasLayers)
        voices.bindTo (*blockLayers);
    if (inbox.stopPreviewRequest.exchange (false))
        preview.stop();
    if (inbox.roundRobinResetRequest.exchange (false))
    {
        roundRobin.reset();
        roundRobin.rrTimeoutCounter = 0;
    }

    readParameters();
    updateFilterCutoffs();
    if (currentSampleRate != timeConstantsRate)
    {
        updateProcessingTimeConstants();
        timeConstantsRate = currentSampleRate;
    }
    prepareBlockValues (blockLayers, keyChannels);
    blockPreview = inbox.previewBuffer.borrowForAudio();

    if (bufferChannels == 0)
    {
        inbox.currentLayerSet.releaseFromAudio();
        inbox.previewBuffer.releaseFromAudio();
        return;
    }

    const float* in0 = buffer.getReadPointer (0);
    const float* in1 = inputChannels == 2 ? buffer.getReadPointer (1) : nullptr;
    float* out0 = buffer.getWritePointer (0);
    float* out1 = layout.outputChannels >= 2 && bufferChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
    float* dry[2] = { dryDelay.getWritePointer (0), inputChannels == 2 ? dryDelay.getWritePointer (1) : nullptr };

    float blockInputPeak = 0.0f, blockOutputPeak = 0.0f;
    auto& f = filters;
    const bool feedOpen = analysis.editorOpenCount.load (std::memory_order_relaxed) >= 1;

    // The block runs in chunks: per sample the road of a hit, from the input
    // to the voice starts; then the voices of the chunk and the output mix.
    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += VoicePool::maxChunk)
    {
    const auto chunkLength = std::min (VoicePool::maxChunk, numSamples - chunkStart);
    if (hasLayers)
        voices.beginChunk();
    chunkSample = 0;
    if (chunkStart == 0)
        serveCellRequest (blockLayers);

    for (int s = 0; s < chunkLength; ++s)
    {
        const auto n = chunkStart + s;
        chunkSample = s;

        // 1. A newly published file preview restarts from its first sample.
        if (inbox.previewPending.load (std::memory_order_relaxed) && inbox.previewPending.exchange (false))
        {
            blockPreview = inbox.previewBuffer.borrowForAudio();
            preview.restart (blockPreview);
        }

        // 2. Time stamp, stale candidates, round-robin timeout.
        const auto engineTime = transport.hasPosition ? transport.timeInSamples + n : sampleClock;
        detector.pruneCandidates (engineTime, history);
        tickRoundRobinTimeout();

        // 3. Input.
        const float x[2] = { finiteOrSilence (in0[n]), in1 != nullptr ? finiteOrSilence (in1[n]) : 0.0f };
        const auto inputSamplePeak = std::max (std::abs (x[0]), std::abs (x[1]));
        const auto signedPeak = std::abs (x[1]) > std::abs (x[0]) ? x[1] : x[0];
        blockInputPeak = std::max (blockInputPeak, inputSamplePeak);

        // 4. Gate, 5. sidechain key.
        const auto g = detector.gateSample (inputSamplePeak);
        const auto k = detector.keySample (keyData, keyChannels, n, f);

        // 6. Detection path (filtered, gated) and the dry delay (raw).
        DetectionInput d;
        float delayed[2] = { 0.0f, 0.0f };
        const auto slot = history.historyWriteIndex;
        for (int i = 0; i < inputChannels; ++i)
        {
            const auto gated = g * x[i];
            const auto c = f.rumbleHighPass.process (i, f.inputLowPass.process (i, f.inputHighPass.process (i, gated)));
            const auto low = f.lowBandLowPass.process (i, c);
            const auto mid = f.midBandLowPass.process (i, f.midBandHighPass.process (i, c));
            const auto high = f.highBandHighPass.process (i, c);

            delayed[i] = dry[i][slot];
            dry[i][slot] = x[i];

            d.gatedPeak = std::max (d.gatedPeak, std::abs (gated));
            d.detection = std::max (d.detection, std::abs (c));
            d.keyed = std::max (d.keyed, std::abs (k * c));
            d.low = std::max (d.low, std::abs (low));
            d.mid = std::max (d.mid, std::abs (mid));
            d.high = std::max (d.high, std::abs (high));
        }

        // 7. Bookkeeping, then the waiting hits that are due fire.
        link.advanceSample();
        history.gatedPeakHistory[(size_t) slot] = d.gatedPeak;
        history.countCurrentSample();
        updateWaitingHits (d.gatedPeak, blockLayers);

        // 8. Features, onset event and candidates.
        detector.featureSample (d, k, history);
        if (detector.transferRetryPending)
            retryTransfer (engineTime);

        OnsetCandidate emitted;
        if (detector.onsetEventSample (engineTime, lastFiredOnsetTime, history, emitted))
        {
            const auto age = std::max<int64_t> (engineTime - emitted.time, 0);
            const auto level = std::clamp (std::max (emitted.peak, history.peakAroundAge (age, timeConstants.peakAfterOnsetSamples,
                                                                                          timeConstants.peakBeforeOnsetSamples)),
                                           0.0f, 1.0f);
            const auto stamp = link.publishLinkEvent (emitted.time, level);

            if (hasLayers && ! transferCandidate (engineTime, sampleClock, stamp))
            {
                detector.transferRetryPending = true;
                detector.transferRetryCountdown = timeConstants.velocityWindowSamples;
            }
        }

        // 9. The file preview (the voices follow for the whole chunk below),
        // and the dry signal the mix will take.
        float previewL = 0.0f, previewR = 0.0f;
        preview.render (blockPreview, previewL, previewR);
        chunk.previewL[(size_t) s] = previewL;
        chunk.previewR[(size_t) s] = previewR;
        chunk.dryL[(size_t) s] = delayed[0];
        chunk.dryR[(size_t) s] = inputChannels == 2 ? delayed[1] : delayed[0];

        // 11. Analysis for an open editor.
        if (feedOpen)
        {
            const auto& dv = detector.blockValues();
            const AnalysisFeed::Sample sample { d.keyed, detector.hitStrength, hits.pendingPeak, detector.balancedLevelEnvelope,
                                                detector.keyLevelFast, detector.keyLevelSlow, dv.effectiveThreshold,
                                                std::min (detector.transientScore / 6.0f, 1.0f), signedPeak,
                                                g * inputSamplePeak, detector.gateEnvelopeAttack, detector.gateEnvelopeBody,
                                                hits.voiceStartedFlag, hits.lastTriggerTime };
            const AnalysisFeed::Completion completion { std::min (dv.thresholdLevel, 1.0f), hits.lastHitLevel, hits.lastHitVelocity,
                                                        hits.hitFiredFlag, hits.voiceStartedFlag, hits.lastHitColumn,
                                                        hits.lastHitRow, engineTime };
            if (analysis.accumulate (sample, completion))
            {
                hits.hitFiredFlag = hits.voiceStartedFlag = false;
                hits.lastTriggerTime = -1;
            }
        }

        // 12. Advance.
        if (++history.historyWriteIndex == history.historyLength)
            history.historyWriteIndex = 0;
        ++sampleClock;
    }

    // 9. The voices of the chunk, each streaming through its own layer.
    if (hasLayers)
        voices.renderChunk (chunkLength, block.phaseInvert, chunk.wetL.data(), chunk.wetR.data());
    else
    {
        chunk.wetL.fill (0.0f);
        chunk.wetR.fill (0.0f);
    }

    // 10. Output mix.
    for (int s = 0; s < chunkLength; ++s)
    {
        const auto wetL = chunk.wetL[(size_t) s] + chunk.previewL[(size_t) s];
        const auto wetR = chunk.wetR[(size_t) s] + chunk.previewR[(size_t) s];
        const auto dryL = chunk.dryL[(size_t) s], dryR = chunk.dryR[(size_t) s];
        float outL = dryL, outR = dryR;
        if (block.mix > 0.0f)
        {
            outL = block.outputGain * (dryL * (1.0f - block.mix) + block.mix * wetL);
            outR = block.outputGain * (dryR * (1.0f - block.mix) + block.mix * wetR);
        }
        out0[chunkStart + s] = outL;
        if (out1 != nullptr)
            out1[chunkStart + s] = outR;
        blockOutputPeak = std::max ({ blockOutputPeak, std::abs (outL), std::abs (outR) });
    }
    }

    if (feedOpen)
    {
        inputPeak.store (blockInputPeak, std::memory_order_relaxed);
        outputPeak.store (blockOutputPeak, std::memory_order_relaxed);
    }

    inbox.currentLayerSet.releaseFromAudio();
    inbox.previewBuffer.releaseFromAudio();
    blockLayers = nullptr;
    blockPreview = nullptr;
}

//==============================================================================
void TriggerEngine::tickRoundRobinTimeout() noexcept
{
    if (block.rrReset != (int) RoundRobinReset::thresholdTimeout)
        return;

    auto& counter = roundRobin.rrTimeoutCounter;
    if (counter < 2147483646)
        ++counter;
    if (counter >= timeConstants.roundRobinTimeoutSamples)
    {
        roundRobin.reset();
        counter = 0;
    }
}

bool TriggerEngine::transferCandidate (int64_t now, int64_t clock, int32_t stamp) noexcept
{
    auto& ring = detector.onsetCandidates;
    if (pendingHits.isFull() || ring.isEmpty())
        return false;

    const auto usable = history.usableAge();
    const auto maxAge = std::clamp (timeConstants.velocityWindowSamples, 0, usable);

    for (auto i = ring.readIndex(); i != ring.writeIndex(); i = CandidateRing::next (i))
    {
        const auto candidate = ring.at (i);
        if (candidate.time < 0)
            continue;
        if (candidate.time > now)
            return false;
        if (now - candidate.time > maxAge)
            continue;

        ring.consumeThrough (i);
        const auto age = now - candidate.time;
        const auto measured = history.peakAroundAge (age, timeConstants.peakAfterOnsetSamples, timeConstants.peakBeforeOnsetSamples);

        PendingHit hit;
        hit.onsetTime = candidate.time;
        hit.dueClock = clock + history.historyLength - age;
        hit.peak = std::max (measured, candidate.peak);
        hit.earliestBlock = link.isLinkActive() ? blockCounter + 1 : blockCounter;
        hit.linkStamp = stamp;
        pendingHits.append (hit);
        return true;
    }
    return false;
}

void TriggerEngine::retryTransfer (int64_t now) noexcept
{
    if (transferCandidate (now, sampleClock, 0))
    {
        detector.transferRetryPending = false;
        return;
    }

    if (--detector.transferRetryCountdown <= 0)
    {
        detector.onsetCandidates.clear();
        detector.transferRetryPending = false;
    }
}

void TriggerEngine::updateWaitingHits (float gatedPeak, const LayerSet* set) noexcept
{
    for (int i = 0; i < pendingHits.count(); ++i)
    {
        auto& hit = pendingHits.at (i);
        hit.peak = std::max (hit.peak, gatedPeak);
        if (hit.linkStamp != 0)
            link.updateLinkEventLevel (hit.linkStamp, std::clamp (hit.peak, 0.0f, 1.0f));
    }

    hits.pendingPeak = pendingHits.isEmpty() ? 0.0f : pendingHits.head().peak;
    if (pendingHits.isEmpty())
        return;

    auto& head = pendingHits.head();
    const bool due = head.dueClock >= 0 && sampleClock >= head.dueClock && blockCounter >= head.earliestBlock;
    if (! due)
        return;

    if (! hasLayers)
    {
        pendingHits.removeHead();
        return;
    }

    fireHead (head, *set);
}

void TriggerEngine::fireHead (PendingHit& head, const LayerSet& set) noexcept
{
    if (link.isLinkActive() && head.onsetTime >= 0 && link.isBleed (head.onsetTime, head.peak))
    {
        link.markLinkEventOutcome (head.linkStamp, true);
        pendingHits.removeHead();
        hits.pendingPeak = 0.0f;
        return;
    }
    if (head.linkStamp != 0)
        link.markLinkEventOutcome (head.linkStamp, false);

    const auto onset = head.onsetTime >= 0 ? head.onsetTime : sampleClock;
    if (! (lastFiredOnsetTime < 0 || lastFiredOnsetTime < onset))
    {
        pendingHits.removeHead();
        return;
    }

    const auto peak = head.peak;
    const auto shaped = levels.shape (peak, velocity, set);
    const auto played = findPlayableColumn (set, shaped.targetColumn, velocity.startColumn, velocity.endColumn);

    // A hit that finds nothing to play is dropped: waiting would only play it
    // late and hold back every hit behind it.
    pendingHits.removeHead();
    if (played < 0)
        return;

    const auto gain = normalisePlayedColumn (shaped.gain, played, velocity, set);
    const auto rows = (int) set.bins[(size_t) played].layers.size();
    const auto row = roundRobin.chooseRow (played, rows, block.rrMode);

    if (! startVoice (set, played, row, gain, onset))
        return;

    hits.lastHitLevel = std::clamp (peak, 0.0f, 1.0f);
    hits.lastHitVelocity = shaped.velocity;
    hits.hitFiredFlag = true;
    levels.previousHitLevel = shaped.levelledLevel;
    levels.previousHitGain = gain;
    levels.hasPreviousHit = true;
    lastFiredOnsetTime = onset;

    playedHits.push ({ sampleClock, onset, hits.lastHitLevel, hits.lastHitVelocity, played, row });
}

bool TriggerEngine::startVoice (const LayerSet& set, int column, int row, float gain, int64_t triggerTime) noexcept
{
    const auto columns = (int) set.bins.size();
    const auto& layers = set.bins[(size_t) std::min (column, std::max (columns - 1, 0))].layers;
    if (layers.empty())
        return false;

    const auto& layer = layers[(size_t) std::min (row, (int) layers.size() - 1)];
    const auto length = layer.buffer.getNumSamples();
    if (length <= 0)
        return false;

    voices.start (voices.chooseVoiceIndex (chunkSample), column, row, length, gain, set, chunkSample);

    hits.voiceStartedFlag = true;
    hits.lastTriggerTime = triggerTime;
    hits.lastHitColumn = column;
    hits.lastHitRow = row;
    roundRobin.rrTimeoutCounter = 0;
    return true;
}

} // namespace vembrik
