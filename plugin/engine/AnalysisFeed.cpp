/*
 * Reduces per-sample engine values to one ScopeColumn per 288 samples and passes each finished
 * column to the editor through a sequence-stamped ring. accumulate keeps running maxima in
 * accumulator, then on the 288th sample clamps them, adds the completion-time fields and calls
 * write. write stamps the slot's sequence odd, stores the words, then stamps it even. copyRecord,
 * used by drain, accepts a slot only if it reads the same even stamp before and after copying the
 * words.
 */
#include "engine/AnalysisFeed.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

void AnalysisFeed::resetAccumulator() noexcept
{
    accumulator = {};
    accumulatedSamples = 0;
    // -1 means no trigger has been seen in this column yet.
    earliestTriggerTime = -1;
}

bool AnalysisFeed::accumulate (const Sample& s, const Completion& c) noexcept
{
    auto& a = accumulator;
    a.inputLevel = std::max (a.inputLevel, s.keyedLevel);
    a.hitStrength = std::max (a.hitStrength, s.hitStrength);
    a.pendingPeak = std::max (a.pendingPeak, s.pendingPeak);
    a.balancedLevel = std::max (a.balancedLevel, s.balancedLevel);
    a.keyLevelFast = std::max (a.keyLevelFast, s.keyLevelFast);
    a.keyLevelSlow = std::max (a.keyLevelSlow, s.keyLevelSlow);
    a.threshold = std::max (a.threshold, s.threshold);
    a.transientScore = std::max (a.transientScore, s.transientScore);
    // Keeps the sample of largest magnitude together with its sign: -0.8 replaces 0.5.
    if (std::abs (s.signedPeak) > std::abs (a.signedPeak))
        a.signedPeak = s.signedPeak;
    a.gatedPeak = std::max (a.gatedPeak, s.gatedPeak);
    a.attackEnvelope = std::max (a.attackEnvelope, s.attackEnvelope);
    a.bodyEnvelope = std::max (a.bodyEnvelope, s.bodyEnvelope);

    if (s.voiceStarted)
    {
        a.triggered = 1;
        // compared as unsigned numbers, so "none" (−1) counts as the latest
        if (s.lastTriggerTime >= 0 && (uint64_t) s.lastTriggerTime < (uint64_t) earliestTriggerTime)
            earliestTriggerTime = s.lastTriggerTime;
    }

    // The first 287 samples only accumulate; the 288th completes the column and writes it.
    if (++accumulatedSamples < samplesPerColumn)
        return false;

    // The copy is what gets clamped and completed; the accumulator itself is cleared after the
    // write.
    auto record = a;
    auto unit = [] (float v) { return std::clamp (v, 0.0f, 1.0f); };
    auto signedUnit = [] (float v) { return std::clamp (v, -1.0f, 1.0f); };
    auto byte = [] (int v) { return (uint8_t) std::clamp (v, 0, 255); };

    for (auto* f : { &record.inputLevel, &record.hitStrength, &record.pendingPeak, &record.balancedLevel,
                     &record.keyLevelFast, &record.keyLevelSlow, &record.threshold, &record.transientScore })
        *f = unit (*f);
    for (auto* f : { &record.signedPeak, &record.gatedPeak, &record.attackEnvelope, &record.bodyEnvelope })
        *f = signedUnit (*f);

    record.detailThreshold = c.detailThreshold;
    record.hitLevel = unit (c.hitLevel);
    record.hitVelocity = unit (c.hitVelocity);
    record.hitFired = c.hitFired ? 1 : 0;
    record.voiceStarted = c.voiceStarted ? 1 : 0;
    record.hitColumn = byte (c.hitColumn);
    record.hitRow = byte (c.hitRow);
    record.triggerAge = 0.0f;
    if (record.triggered && earliestTriggerTime >= 0)
        record.triggerAge = std::clamp ((float) (c.engineTime - earliestTriggerTime) / (float) samplesPerColumn, 0.0f, 1024.0f);

    write (record);
    resetAccumulator();
    return true;
}

void AnalysisFeed::write (const ScopeColumn& record) noexcept
{
    // A relaxed load is enough here, because only this thread writes the index.
    const auto n = scopeWriteIndex.load (std::memory_order_relaxed);

    uint32_t words[wordsPerRecord];
    // The record is copied as 32-bit words, which the static_assert on ScopeColumn's size allows.
    std::memcpy (words, &record, sizeof (record));

    // Marked before the words change, and the fence keeps it so: a reader
    // that sees any new word sees this mark when it checks the sequence again.
    auto& slot = scopeColumns[(size_t) (n % ringSize)];
    slot.sequence.store (beingWritten (n), std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    for (int i = 0; i < wordsPerRecord; ++i)
        slot.words[(size_t) i].store (words[i], std::memory_order_relaxed);
    // The release store publishes the words to any reader that acquires this even value.
    slot.sequence.store (holdsWhole (n), std::memory_order_release);

    // The index advances only after the slot is whole, so a reader that acquires it finds that
    // record finished unless it has since been overwritten.
    scopeWriteIndex.store (n + 1, std::memory_order_release);
}

bool AnalysisFeed::copyRecord (uint64_t record, ScopeColumn& out) const noexcept
{
    // Record 4096 shares slot 0 with record 0; its stamp of 2·4096+2 tells a reader looking for
    // record 0 that the slot now holds another record.
    const auto& slot = scopeColumns[(size_t) (record % ringSize)];
    if (slot.sequence.load (std::memory_order_acquire) != holdsWhole (record))
        return false;

    uint32_t words[wordsPerRecord];
    for (int i = 0; i < wordsPerRecord; ++i)
        words[i] = slot.words[(size_t) i].load (std::memory_order_relaxed);

    // Had a rewrite touched any word we read, the sequence would have moved.
    std::atomic_thread_fence (std::memory_order_acquire);
    if (slot.sequence.load (std::memory_order_relaxed) != holdsWhole (record))
        return false;

    // Only a copy that passed both checks reaches the caller.
    std::memcpy (&out, words, sizeof (ScopeColumn));
    return true;
}

int AnalysisFeed::drain (ScopeColumn* out, int maxRecords) noexcept
{
    int copied = 0;
    // The caller's array must hold min(maxRecords, 512) records.
    return drain (maxRecords, [&] (const ScopeColumn& record) { out[copied++] = record; });
}

} // namespace vembrik
