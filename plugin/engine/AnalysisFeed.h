#pragma once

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
class AnalysisFeed
{
public:
    static constexpr int ringSize = 4096;
    static constexpr int samplesPerColumn = 288;
    static constexpr int maxRecordsPerDrain = 512;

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

    void reset() noexcept;                  // preparation: ring indexes and accumulator
    void resetAccumulator() noexcept;       // transport resets

    // Adds one sample; returns true when a record was written (the caller then
    // clears its hit flags).
    bool accumulate (const Sample& s, const Completion& c) noexcept;

    // Consumer side: copies up to `maxRecords` new records in order into
    // `out`, skipping any that the producer overwrote while they were copied.
    int drain (ScopeColumn* out, int maxRecords) noexcept;

    std::atomic<int> editorOpenCount { 0 };
    std::atomic<int> scopeWriteIndex { 0 };
    std::atomic<int> scopeReadIndex { 0 };

    void editorOpened() noexcept            { editorOpenCount.fetch_add (1); }
    void editorClosed() noexcept
    {
        if (editorOpenCount.fetch_sub (1) <= 1)
            editorOpenCount.store (0);
    }

private:
    static constexpr int wordsPerRecord = (int) (sizeof (ScopeColumn) / sizeof (uint32_t));
    static_assert (sizeof (ScopeColumn) % sizeof (uint32_t) == 0, "records are copied as words");

    // A slot is written word by word as atomics under a sequence count, so a
    // reader can tell a record overwritten while it copied it.
    struct Slot
    {
        std::atomic<uint32_t> sequence { 0 };
        std::array<std::atomic<uint32_t>, wordsPerRecord> words {};
    };

    void write (const ScopeColumn& record) noexcept;

    std::array<Slot, ringSize> scopeColumns;
    ScopeColumn accumulator;
    int accumulatedSamples = 0;
    int64_t earliestTriggerTime = -1;
};

} // namespace vembrik
