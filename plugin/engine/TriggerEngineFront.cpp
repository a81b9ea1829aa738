// The front of the road of a hit, a chunk at a time: the input and the gate
// sample by sample, the detection filters and the dry delay (one channel
// through all its sections in one loop), then the key. Nothing here depends
// on what the rest of the road does within the chunk, so running these
// stages ahead of it gives every sample the values it had one sample at a time.
#include "engine/TriggerEngine.h"
#include "engine/SectionWavefront.h"
#include "engine/WideInstructions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vembrik
{

namespace
{
    // Three filter sections fed by the same signal, one per lane, each lane
    // the same operations in the same order as FilterPair::Section.
    struct BandSplit
    {
        FloatLanes b0, b1, b2, a1, a2, s0, s1;

        BandSplit (const FilterPair::Section& l, const FilterPair::Section& m, const FilterPair::Section& h) noexcept
            : b0 { l.b0, m.b0, h.b0, 0.0f }, b1 { l.b1, m.b1, h.b1, 0.0f }, b2 { l.b2, m.b2, h.b2, 0.0f },
              a1 { l.a1, m.a1, h.a1, 0.0f }, a2 { l.a2, m.a2, h.a2, 0.0f },
              s0 { l.s0, m.s0, h.s0, 0.0f }, s1 { l.s1, m.s1, h.s1, 0.0f }
        {
        }

        FloatLanes process (float input) noexcept
        {
            const auto x = lanes (input);
            const auto y = b0 * x + s0;
            s0 = b1 * x - a1 * y + s1;
            s1 = b2 * x - a2 * y;
            return y;
        }

        void keep (FilterPair::Section& l, FilterPair::Section& m, FilterPair::Section& h) const noexcept
        {
            l.s0 = s0[0]; m.s0 = s0[1]; h.s0 = s0[2];
            l.s1 = s1[0]; m.s1 = s1[1]; h.s1 = s1[2];
        }
    };

    // The dry delay: each sample takes the ring's slot's old value out and
    // leaves its own. A stretch that does not wrap visits each slot once, so
    // it moves as two copies.
    void delayThrough (float* ring, int ringLength, int slot, const float* input, float* delayed, int count) noexcept
    {
        for (int done = 0; done < count;)
        {
            const auto n = std::min (count - done, ringLength - slot);
            std::copy_n (ring + slot, n, delayed + done);
            std::copy_n (input + done, n, ring + slot);
            done += n;
            slot = slot + n == ringLength ? 0 : slot + n;
        }
    }

    // A non-finite input sample, or one far beyond any real audio (a broken
    // file or driver), would poison every filter and follower for the rest
    // of the track; it is heard and analysed as silence. Anything a real
    // signal can be, up to +120 dBFS, passes unchanged.
    constexpr float largestSaneSample = 1.0e6f;    // 10^(120 / 20)

    float finiteOrSilence (float x) noexcept
    {
        return std::abs (x) <= largestSaneSample ? x : 0.0f;   // false for NaN as well
    }
}

// The input, read once: each channel with non-finite or absurd samples as silence, and
// the peak over the channels per sample. With one channel the second reads as
// silence, which is never the larger; each case is its own loop, in lanes.
forcedinline void TriggerEngine::readInput (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept
{
    auto& f = chunk.front;
    const auto* in0 = io.input[0] + chunkStart;
    if (io.input[1] == nullptr)
    {
        for (int s = 0; s < chunkLength; ++s)
        {
            const auto i = (size_t) s;
            const auto x0 = finiteOrSilence (in0[s]);
            f.x[0][i] = x0;
            f.x[1][i] = 0.0f;
            f.inputPeak[i] = std::abs (x0);
            f.signedPeak[i] = x0;
        }
    }
    else
    {
        const auto* in1 = io.input[1] + chunkStart;
        for (int s = 0; s < chunkLength; ++s)
        {
            const auto i = (size_t) s;
            const auto x0 = finiteOrSilence (in0[s]), x1 = finiteOrSilence (in1[s]);
            f.x[0][i] = x0;
            f.x[1][i] = x1;
            f.inputPeak[i] = std::max (std::abs (x0), std::abs (x1));
            f.signedPeak[i] = std::abs (x1) > std::abs (x0) ? x1 : x0;   // the first channel wins a tie
        }
    }
    peaks.input = largestMagnitude (f.inputPeak.data(), chunkLength, peaks.input);
}

// The gate's gain g of sample i, from the input's peak.
forcedinline float TriggerEngine::gateOneSample (TransientDetector::Gate& gate, size_t i) noexcept
{
    auto& f = chunk.front;
    const auto g = detector.gateSample (gate, f.inputPeak[i]);
    f.gate[i] = g;
    f.attackEnvelope[i] = gate.gateEnvelopeAttack;
    f.bodyEnvelope[i] = gate.gateEnvelopeBody;
    return g;
}

// Digital silence into a gate that has settled: a sample of silence leaves
// every value of the gate as it was, so each sample of the chunk gives the
// same gain and envelopes, which are written without running the gate.
forcedinline bool TriggerEngine::gateRestsThroughChunk (int chunkLength) noexcept
{
    static_assert (sizeof (TransientDetector::Gate) == 14 * sizeof (float), "compared byte for byte: no padding");
    auto& f = chunk.front;
    if (! std::all_of (f.inputPeak.begin(), f.inputPeak.begin() + chunkLength, [] (float p) { return p == 0.0f; }))
        return false;
    auto next = detector.gate;
    const auto g = detector.gateSample (next, 0.0f);
    if (std::memcmp (&next, &detector.gate, sizeof (next)) != 0)
        return false;
    std::fill_n (f.gate.begin(), chunkLength, g);
    std::fill_n (f.attackEnvelope.begin(), chunkLength, next.gateEnvelopeAttack);
    std::fill_n (f.bodyEnvelope.begin(), chunkLength, next.gateEnvelopeBody);
    return true;
}

forcedinline void TriggerEngine::gateChunk (int chunkLength) noexcept
{
    auto gate = detector.gate;
    for (int s = 0; s < chunkLength; ++s)
        gateOneSample (gate, (size_t) s);
    detector.gate = gate;
}

// The key's factor k per sample, and the key-weighted level that its
// reference follows; it runs after the filters because that level weighs the
// detection signal, and the key compares with the reference of the sample
// before. |k · c| is k · |c|, and the largest over the channels k · max |c|:
// k is never negative, and rounding keeps the order.
forcedinline void TriggerEngine::keyChunk (const BlockChannels& io, int chunkStart, int chunkLength) noexcept
{
    auto& d = chunk.detection;
    const bool snapKey = detector.keySnap;     // cleared by the first sample's features
    if (! detector.keyListens (io.keyChannels))
    {
        detector.idleKeyChunk (d, chunkLength, snapKey);
        return;
    }

    d.keyReferenceInFeatures = false;
    auto key = detector.key;
    for (int s = 0; s < chunkLength; ++s)
    {
        const auto i = (size_t) s;
        const bool snap = snapKey && s == 0;
        const auto k = detector.keySample (key, io.key, io.keyChannels, chunkStart + s, snap, filters);
        d.keyFactor[i] = k;
        d.keyed[i] = k * d.detection[i];
        d.keyWeighted[i] = detector.keyWeightedSample (key, k, d.keyed[i], snap);
    }
    detector.key = key;
}

// The detection path (gated, filtered, split into bands) and the dry delay
// (raw); the detector receives the maxima over the channels, the first
// channel's first.
forcedinline void TriggerEngine::filterAndDelay (const BlockChannels& io, int chunkLength, bool gateInLoop) noexcept
{
    for (int channel = 0; channel < io.inputChannels; ++channel)
        filterChannel (io, channel, chunkLength, gateInLoop && channel == 0);

    if (io.inputChannels == 1)
        std::copy_n (chunk.dryL.begin(), chunkLength, chunk.dryR.begin());
}

forcedinline void TriggerEngine::filterChannel (const BlockChannels& io, int channel, int chunkLength, bool gateInLoop) noexcept
{
    auto& fb = filters;
    auto inputHighPass = fb.inputHighPass.section (channel), inputLowPass = fb.inputLowPass.section (channel);
    auto rumbleHighPass = fb.rumbleHighPass.section (channel), lowBandLowPass = fb.lowBandLowPass.section (channel);
    auto midBandHighPass = fb.midBandHighPass.section (channel), midBandLowPass = fb.midBandLowPass.section (channel);
    auto highBandHighPass = fb.highBandHighPass.section (channel);

    auto& front = chunk.front;
    auto& d = chunk.detection;
    const auto* x = front.x[(size_t) channel].data();
    auto* dry = io.dry[channel];
    auto* delayed = channel == 0 ? chunk.dryL.data() : chunk.dryR.data();
    const bool first = channel == 0;
    delayThrough (dry, history.historyLength, history.historyWriteIndex, x, delayed, chunkLength);

    // Digital silence into filters at rest: every section's output is a zero
    // and its state stays zero; a zero's sign cannot reach a detector value,
    // which takes magnitudes and never divides by a filter's output.
    const auto atRest = [] (const FilterPair::Section& f) { return f.s0 == 0.0f && f.s1 == 0.0f; };
    if (atRest (inputHighPass) && atRest (inputLowPass) && atRest (rumbleHighPass) && atRest (lowBandLowPass)
        && atRest (midBandHighPass) && atRest (midBandLowPass) && atRest (highBandHighPass)
        && std::all_of (x, x + chunkLength, [] (float v) { return v == 0.0f; }))
    {
        if (gateInLoop)
            gateChunk (chunkLength);
        if (first)
            for (auto* m : { &d.gatedPeak, &d.detection, &d.band[TransientDetector::low], &d.band[TransientDetector::mid],
                             &d.band[TransientDetector::high] })
                std::fill_n (m->begin(), chunkLength, 0.0f);
        return;
    }

    auto keepLargest = [first] (ChunkValues& m, size_t i, float v) { m[i] = std::max (first ? 0.0f : m[i], std::abs (v)); };
    if (wideInstructions)
    {
        // All seven sections a sample apart in the lanes of one vector.
        SectionWavefront wave;
        wave.takeInLaneOrder (inputHighPass, inputLowPass, rumbleHighPass, lowBandLowPass, midBandHighPass, highBandHighPass,
                              midBandLowPass);
        if (gateInLoop)
        {
            // The gate runs here, one sample ahead of the sections' step that
            // takes it in: the processor works on the gate's long sample while
            // each step waits on the one before.
            struct GateInTheLoop
            {
                TriggerEngine& engine;
                TransientDetector::Gate gate;
                const float* x;
                forcedinline float gatedAt (int t) noexcept
                {
                    const auto i = (size_t) t;
                    return engine.chunk.front.gated[i] = engine.gateOneSample (gate, i) * x[i];
                }
            } source { *this, detector.gate, x };
            wave.runFrom (source, chunkLength, front.detection.data(), front.low.data(), front.mid.data(), front.high.data());
            detector.gate = source.gate;
        }
        else
        {
            for (int s = 0; s < chunkLength; ++s)
                front.gated[(size_t) s] = front.gate[(size_t) s] * x[s];
            wave.run (front.gated.data(), chunkLength, front.detection.data(), front.low.data(), front.mid.data(), front.high.data());
        }
        wave.keepInLaneOrder (inputHighPass, inputLowPass, rumbleHighPass, lowBandLowPass, midBandHighPass, highBandHighPass,
                              midBandLowPass);

        for (int s = 0; s < chunkLength; ++s)
        {
            const auto i = (size_t) s;
            keepLargest (d.gatedPeak, i, front.gated[i]);
            keepLargest (d.detection, i, front.detection[i]);
            keepLargest (d.band[TransientDetector::low], i, front.low[i]);
            keepLargest (d.band[TransientDetector::mid], i, front.mid[i]);
            keepLargest (d.band[TransientDetector::high], i, front.high[i]);
        }
    }
    else
    {
        // The three sections that split the detection signal into the bands
        // run side by side in lanes: low-pass (low), high-pass (mid), high-pass (high).
        BandSplit split { lowBandLowPass, midBandHighPass, highBandHighPass };
        for (int s = 0; s < chunkLength; ++s)
        {
            const auto i = (size_t) s;
            const auto gated = front.gate[i] * x[i];
            const auto c = rumbleHighPass.process (inputLowPass.process (inputHighPass.process (gated)));
            const auto bands = split.process (c);
            const auto mid = midBandLowPass.process (bands[1]);

            keepLargest (d.gatedPeak, i, gated);
            keepLargest (d.detection, i, c);
            keepLargest (d.band[TransientDetector::low], i, bands[0]);
            keepLargest (d.band[TransientDetector::mid], i, mid);
            keepLargest (d.band[TransientDetector::high], i, bands[2]);
        }
        split.keep (lowBandLowPass, midBandHighPass, highBandHighPass);
    }

    fb.inputHighPass.keep (channel, inputHighPass);
    fb.inputLowPass.keep (channel, inputLowPass);
    fb.rumbleHighPass.keep (channel, rumbleHighPass);
    fb.lowBandLowPass.keep (channel, lowBandLowPass);
    fb.midBandHighPass.keep (channel, midBandHighPass);
    fb.midBandLowPass.keep (channel, midBandLowPass);
    fb.highBandHighPass.keep (channel, highBandHighPass);
}

forcedinline void TriggerEngine::frontStages (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept
{
    readInput (io, chunkStart, chunkLength, peaks);
    // The AVX2 path gates in the first channel's filter loop.
    const bool gateRests = gateRestsThroughChunk (chunkLength);
    const bool gateInLoop = wideInstructions && ! gateRests;
    if (! gateRests && ! gateInLoop)
        gateChunk (chunkLength);
    filterAndDelay (io, chunkLength, gateInLoop);
    keyChunk (io, chunkStart, chunkLength);
}

void TriggerEngine::frontOfChunkBaseline (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept
{
    frontStages (io, chunkStart, chunkLength, peaks);
}

VEMBRIK_WIDE_TARGET void TriggerEngine::frontOfChunkWide (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept
{
    frontStages (io, chunkStart, chunkLength, peaks);
}

// The front of the road for a chunk: the input and the gate, the filters and
// the dry delay, the key; on the instruction path chosen at preparation.
void TriggerEngine::frontOfChunk (const BlockChannels& io, int chunkStart, int chunkLength, BlockPeaks& peaks) noexcept
{
    if (wideInstructions)
        frontOfChunkWide (io, chunkStart, chunkLength, peaks);
    else
        frontOfChunkBaseline (io, chunkStart, chunkLength, peaks);
}

} // namespace vembrik
