// TriggerEngine below the block frame: the chunks of a block, the road of a
// hit through each sample, the voices and the mix. All of it runs on the
// audio thread with no virtual call, no allocation and no lock; the
// per-sample steps after the features live in this one file so that they
// inline into the loop (the stages before them are in TriggerEngineFront.cpp).
#include "engine/TriggerEngine.h"
#include "engine/WideInstructions.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

// A chunk, stage by stage: the input and the gate; the filters and the dry
// delay; the key; the detector's features. Then per sample the road of a hit
// through the waiting hits, the onset event and the candidate it yields; then
// the chunk's voices, each streaming through its own layer, and the mix.
void TriggerEngine::processChunk (const BlockChannels& io, const HostTransport& transport, int chunkStart, int chunkLength,
                                  BlockPeaks& peaks) noexcept
{
    if (hasLayers)
        voices.beginChunk();
    chunkSample = 0;
    if (chunkStart == 0)
        serveCellRequest (blockLayers);

    frontOfChunk (io, chunkStart, chunkLength, peaks);
    detector.featureChunk (chunk.detection, chunkLength, chunk.features);
    roadOfChunk (transport, chunkStart, chunkLength);

    renderVoices (chunkLength);
    mixChunk (io, chunkStart, chunkLength, peaks);
}

// Per sample, on the instruction path chosen at preparation.
void TriggerEngine::roadOfChunk (const HostTransport& transport, int chunkStart, int chunkLength) noexcept
{
    if (wideInstructions)
        roadOfChunkWide (transport, chunkStart, chunkLength);
    else
        roadOfChunkBaseline (transport, chunkStart, chunkLength);
}

forcedinline void TriggerEngine::roadSamples (const HostTransport& transport, int chunkStart, int chunkLength) noexcept
{
    for (int s = 0; s < chunkLength; ++s)
    {
        const auto n = chunkStart + s;
        chunkSample = s;
        processSample (s, transport.hasPosition ? transport.timeInSamples + n : sampleClock);
    }
}

void TriggerEngine::roadOfChunkBaseline (const HostTransport& transport, int chunkStart, int chunkLength) noexcept
{
    roadSamples (transport, chunkStart, chunkLength);
}

VEMBRIK_WIDE_TARGET void TriggerEngine::roadOfChunkWide (const HostTransport& transport, int chunkStart, int chunkLength) noexcept
{
    roadSamples (transport, chunkStart, chunkLength);
}

// The road of one hit from the detector's features on, for sample s of the
// chunk. Forced inline: as a call of its own it costs the engine about 2 %
// more instructions.
forcedinline void TriggerEngine::processSample (int s, int64_t engineTime) noexcept
{
    restartPreviewWhenPublished();
    detector.pruneCandidates (engineTime, history);
    tickRoundRobinTimeout();

    // The waiting hits grow, and the one that is due fires: bleed check,
    // velocity, column and row, voice start.
    const auto gatedPeak = chunk.detection.gatedPeak[(size_t) s];
    link.advanceSample();
    history.gatedPeakHistory[(size_t) history.historyWriteIndex] = gatedPeak;
    history.countCurrentSample();
    if (pendingHits.isEmpty())
        hits.pendingPeak = 0.0f;
    else
        updateWaitingHits (gatedPeak, blockLayers);

    // Onset event, refinement and the candidate it yields.
    recordFeatures (s);
    if (detector.transferRetryPending)
        retryTransfer (engineTime);
    takeOnsetCandidate (s, engineTime);

    keepPreviewForMix();
    if (feedOpen)
        accumulateAnalysis (s, engineTime);
    advanceHistory();
}

forcedinline void TriggerEngine::restartPreviewWhenPublished() noexcept
{
    if (inbox.previewPending.load (std::memory_order_relaxed) && inbox.previewPending.exchange (false))
    {
        blockPreview = inbox.previewBuffer.borrowForAudio();
        preview.restart (blockPreview);
    }
}

// The score, novelty and novelty rise of the sample, for the refinement.
forcedinline void TriggerEngine::recordFeatures (int s) noexcept
{
    const auto slot = (size_t) history.historyWriteIndex;
    const auto i = (size_t) s;
    history.scoreHistory[slot] = chunk.features.score[i];
    history.noveltyHistory[slot] = chunk.features.novelty[i];
    history.noveltyRiseHistory[slot] = chunk.features.noveltyRise[i];
}

// A confirmed onset's candidate is published on the link bus and handed to
// the waiting hits; when they are full it is retried for a velocity window.
forcedinline void TriggerEngine::takeOnsetCandidate (int s, int64_t engineTime) noexcept
{
    OnsetCandidate emitted;
    if (! detector.onsetEventSample (engineTime, lastFiredOnsetTime, chunk.features, s, history, emitted))
        return;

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

// The file preview plays sample by sample (the voices follow for the whole
// chunk; the delayed dry signal is already in the chunk).
forcedinline void TriggerEngine::keepPreviewForMix() noexcept
{
    const auto s = (size_t) chunkSample;
    float previewL = 0.0f, previewR = 0.0f;
    if (preview.previewPlaying)
        preview.render (blockPreview, previewL, previewR);
    chunk.previewL[s] = previewL;
    chunk.previewR[s] = previewR;
}

forcedinline void TriggerEngine::accumulateAnalysis (int s, int64_t engineTime) noexcept
{
    const auto i = (size_t) s;
    const auto& dv = detector.blockValues();
    const auto& front = chunk.front;
    const auto& f = chunk.features;
    const auto& followers = f.scoreAndKeyLevels[i];
    const AnalysisFeed::Sample sample { chunk.detection.keyed[i], f.hitStrength[i], hits.pendingPeak, f.balancedLevel[i],
                                        followers[FeatureChunk::keyLevelFastLane], followers[FeatureChunk::keyLevelSlowLane],
                                        dv.effectiveThreshold,
                                        std::min (f.score[i] / 6.0f, 1.0f), front.signedPeak[i],
                                        front.gate[i] * front.inputPeak[i], front.attackEnvelope[i], front.bodyEnvelope[i],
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

forcedinline void TriggerEngine::advanceHistory() noexcept
{
    if (++history.historyWriteIndex == history.historyLength)
        history.historyWriteIndex = 0;
    ++sampleClock;
}

void TriggerEngine::renderVoices (int chunkLength) noexcept
{
    if (hasLayers)
        voices.renderChunk (chunkLength, block.phaseInvert, chunk.wetL.data(), chunk.wetR.data());
    else
    {
        chunk.wetL.fill (0.0f);
        chunk.wetR.fill (0.0f);
    }
}

// The delayed dry signal and the wet one (voices and preview), with the output
// gain; at `mix` 0 the dry signal passes untouched.
// The sums run four samples at once, each lane the scalar expression; the
// output peak is then taken sample by sample, in order.
void TriggerEngine::mixChunk (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept
{
    auto& outL = chunk.wetL;    // the wet sums are replaced by the outputs
    auto& outR = chunk.wetR;
    if (block.mix > 0.0f)
    {
        const auto gain = lanes (block.outputGain), mix = lanes (block.mix), dryShare = lanes (1.0f - block.mix);
        for (int step = 0; step < chunkLength; step += 4)
        {
            const auto i = (size_t) step;
            const auto wetL = loadLanes (&chunk.wetL[i]) + loadLanes (&chunk.previewL[i]);
            const auto wetR = loadLanes (&chunk.wetR[i]) + loadLanes (&chunk.previewR[i]);
            storeLanes (&outL[i], gain * (loadLanes (&chunk.dryL[i]) * dryShare + mix * wetL));
            storeLanes (&outR[i], gain * (loadLanes (&chunk.dryR[i]) * dryShare + mix * wetR));
        }
    }
    else
    {
        std::copy_n (chunk.dryL.begin(), chunkLength, outL.begin());
        std::copy_n (chunk.dryR.begin(), chunkLength, outR.begin());
    }

    std::copy_n (outL.begin(), chunkLength, io.output[0] + chunkStart);
    if (io.output[1] != nullptr)
        std::copy_n (outR.begin(), chunkLength, io.output[1] + chunkStart);
    peaks.output = largestMagnitude (outR.data(), chunkLength, largestMagnitude (outL.data(), chunkLength, peaks.output));
}

// The largest of `start` and every |value|, four lanes at a time: the
// largest of a set is the same in any order, and a NaN never replaces a
// number, neither in a lane nor between lanes, just as value by value.
float TriggerEngine::largestMagnitude (const float* values, int length, float start) noexcept
{
    const auto signBit = (LaneMask) lanes (-0.0f);
    auto magnitude = [signBit] (FloatLanes v) { return (FloatLanes) ((LaneMask) v & ~signBit); };
    // Two running maxima, so that each waits only on its own.
    FloatLanes largest[2] = { lanes (start), lanes (start) };
    int s = 0;
    for (; s + 8 <= length; s += 8)
    {
        largest[0] = lanesMax (largest[0], magnitude (loadLanes (values + s)));
        largest[1] = lanesMax (largest[1], magnitude (loadLanes (values + s + 4)));
    }
    if (s + 4 <= length)
    {
        largest[0] = lanesMax (largest[0], magnitude (loadLanes (values + s)));
        s += 4;
    }
    const auto all = lanesMax (largest[0], largest[1]);
    auto result = std::max ({ all[0], all[1], all[2], all[3] });
    for (; s < length; ++s)
        result = std::max (result, std::abs (values[s]));
    return result;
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
