#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace vembrik
{

// What the editor's scope shows of 288 processed samples. Fields are the
// largest value over the column unless noted.
struct ScopeColumn
{
    float inputLevel = 0;       // key-weighted detection signal, 0…1
    float hitStrength = 0;      // the scope's main trace, 0…1
    float pendingPeak = 0;      // level of the oldest waiting hit, 0…1
    float balancedLevel = 0;
    float keyLevelFast = 0;
    float keyLevelSlow = 0;
    float threshold = 0;        // effective threshold T₂
    float detailThreshold = 0;  // min(T, 1) of the block completing the column
    float transientScore = 0;   // min(S / 6, 1)
    uint8_t triggered = 0;      // a voice started during the column
    uint8_t hitFired = 0;       // a hit was played since the previous record
    uint8_t voiceStarted = 0;   // a hit or an audition started a voice since the previous record
    uint8_t hitColumn = 0, hitRow = 0;
    uint8_t padding[3] {};
    float hitLevel = 0, hitVelocity = 0;    // the last hit's, when written
    float triggerAge = 0;       // columns from the earliest trigger to the record's end, 0…1024
    float signedPeak = 0;       // input sample of largest magnitude, sign kept, −1…1
    float gatedPeak = 0;        // gate gain × input peak, −1…1
    float attackEnvelope = 0;   // gate envelope e2, −1…1
    float bodyEnvelope = 0;     // gate envelope e3, −1…1
};

// The analysis feed: one producer (the audio thread) writes a record every
// 288 samples into a ring of 4096; one consumer (the editor's timer) drains it.
//
// Both indexes count records from the start, 64 bits wide, so they never wrap
// in practice; a record's slot is its number modulo the ring size. Each side
// writes only its own index: the producer never waits for the reader and the
// reader skips what the producer has overwritten. Every slot carries the
// number of the record it holds, so the reader takes a slot only when it
// proves to hold, whole, exactly the record the reader expects.
class AnalysisFeed
{
public:
    static constexpr int ringSize = 4096;
    static constexpr int samplesPerColumn = 288;
    static constexpr int maxRecordsPerDrain = 512;

    // The most records a reader can still count on finding whole: of a full
    // ring, the oldest slot may already be taking the next record.
    static constexpr uint64_t readableRecords = ringSize - 1;

    // One sample's values, as the engine sees them.
    struct Sample
    {
        float keyedLevel, hitStrength, pendingPeak, balancedLevel, keyLevelFast, keyLevelSlow;
        float threshold, transientScore, signedPeak, gatedPeak, attackEnvelope, bodyEnvelope;
        bool voiceStarted;
        int64_t lastTriggerTime;
    };

    // The non-maximum fields, taken when a record completes.
    struct Completion
    {
        float detailThreshold, hitLevel, hitVelocity;
        bool hitFired, voiceStarted;
        int hitColumn, hitRow;
        int64_t engineTime;
    };

    // Preparation and transport resets: the column in progress starts over.
    // The ring's indexes keep counting, so a reader never sees them go back.
    void resetAccumulator() noexcept;

    // Adds one sample; returns true when a record was written (the caller then
    // clears its hit flags).
    bool accumulate (const Sample& s, const Completion& c) noexcept;

    // Consumer side: hands up to `maxRecords` (at most 512) records in order
    // to `consume`, from the oldest not yet read that is still whole. The
    // producer carries on meanwhile, however long `consume` takes.
    template <typename Consumer>
    int drain (int maxRecords, Consumer&& consume)
    {
        const auto wanted = std::min (maxRecords, maxRecordsPerDrain);
        auto next = scopeReadIndex.load (std::memory_order_relaxed);
        auto written = scopeWriteIndex.load (std::memory_order_acquire);
        ScopeColumn record;
        int delivered = 0;

        while (delivered < wanted)
        {
            // Overtaken: what lies further back than the ring holds is gone.
            if (written - next > readableRecords)
                next = written - readableRecords;
            if (next == written)
                break;

            if (copyRecord (next++, record))
            {
                ++delivered;
                consume (record);
            }
            else
            {
                // Overwritten before or while we copied it: look where the
                // producer is now, and go on from the oldest record still whole.
                written = scopeWriteIndex.load (std::memory_order_acquire);
            }
        }

        scopeReadIndex.store (next, std::memory_order_release);
        return delivered;
    }

    // The same into an array of at least `maxRecords` records.
    int drain (ScopeColumn* out, int maxRecords) noexcept;

    std::atomic<int> editorOpenCount { 0 };
    std::atomic<uint64_t> scopeWriteIndex { 0 };   // records written; the producer's alone
    std::atomic<uint64_t> scopeReadIndex { 0 };    // records read or skipped; the consumer's alone

    void editorOpened() noexcept            { editorOpenCount.fetch_add (1); }
    void editorClosed() noexcept
    {
        if (editorOpenCount.fetch_sub (1) <= 1)
            editorOpenCount.store (0);
    }

private:
    static constexpr int wordsPerRecord = (int) (sizeof (ScopeColumn) / sizeof (uint32_t));
    static_assert (sizeof (ScopeColumn) % sizeof (uint32_t) == 0, "records are copied as words");
    static_assert (std::atomic<uint64_t>::is_always_lock_free, "the audio thread must not take a lock");

    // A slot's sequence is 2n + 1 while record n is being written into it and
    // 2n + 2 once record n is whole (0: never written). The words are atomics
    // so that a copy racing a rewrite is defined; the sequence tells it apart.
    struct Slot
    {
        std::atomic<uint64_t> sequence { 0 };
        std::array<std::atomic<uint32_t>, wordsPerRecord> words {};
    };

    static constexpr uint64_t beingWritten (uint64_t record) noexcept { return 2 * record + 1; }
    static constexpr uint64_t holdsWhole (uint64_t record) noexcept   { return 2 * record + 2; }

    void write (const ScopeColumn& record) noexcept;
    bool copyRecord (uint64_t record, ScopeColumn& out) const noexcept;

    std::array<Slot, ringSize> scopeColumns;
    ScopeColumn accumulator;
    int accumulatedSamples = 0;
    int64_t earliestTriggerTime = -1;
};

} // namespace vembrik
