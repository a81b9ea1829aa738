#pragma once

#include "link/InstanceLinkIdentity.h"

#include <cstdint>

namespace vembrik
{

/*  The audio-thread side of instance linking: publishing this instance's
    onsets in its bus slot and deciding whether a hit is only bleed of a
    louder onset that a linked instance heard at nearly the same time.

    Every call is lock-free and allocation-free and belongs to the owning
    instance's audio thread (or to preparation, which never overlaps it).

    A record is written as: stamp 0, the other fields with `sequence` last,
    the stamp, then the slot's eventCount, all with release stores. A reader
    acquires eventCount, the stamp, the sequence and the other fields, then
    the stamp and the sequence again; it uses the record only when both reads
    give the stamp it expects and the same sequence. A record rewritten while
    it was being read is so passed over instead of being used half old, half
    new, even when a link reset and new hits brought the same stamp back
    (sequences never repeat).
*/
class LinkProcessing
{
public:
    explicit LinkProcessing (const InstanceLinkIdentity& identity) noexcept;

    // Preparation: the instance may publish at once.
    void prepare() noexcept;

    // Per block. `instanceLinkMode` rounds to 0 ("Hard") or 1 ("Off");
    // `instanceLinkWindowMs` is limited to 2…40; `thresholdLevel` is the
    // detector's threshold as a level; `blockMs` the millisecond counter read
    // once for the block.
    void prepareBlock (double sampleRate, float instanceLinkMode, float instanceLinkWindowMs,
                       float thresholdLevel, uint32_t blockMs) noexcept;

    // Per sample: counts down the publication hold-off.
    void advanceSample() noexcept
    {
        if (ownSlot != nullptr && linkPublishHoldoff >= 1)
            --linkPublishHoldoff;
    }

    // Publishes an onset; returns its stamp, or 0 when nothing was published
    // (no slot, or within the hold-off after the previous publication).
    int32_t publishLinkEvent (int64_t time, float level) noexcept;

    // Raises the level of the own event with this stamp while it is still in
    // the ring.
    void updateLinkEventLevel (int32_t stamp, float level) noexcept;

    // Whether a hit at `onsetTime` with `hitLevel` is bleed of a linked
    // instance's onset. Always false while linking is not active.
    bool isBleed (int64_t onsetTime, float hitLevel) const noexcept;

    // Marks the own event with this stamp as played or suppressed as bleed.
    void markLinkEventOutcome (int32_t stamp, bool suppressed) noexcept;

    // Transport start or jump back: withdraws the own events and ignores every
    // event published before now, from any instance.
    void resetLink() noexcept;

    // "Hard" mode, a slot, and at least one linked identifier, in this block.
    bool isLinkActive() const noexcept   { return linkActive; }

    uint64_t linkSequenceFloor = 0;
    int32_t linkPublishHoldoff = 0;

    // Bits of LinkEvent::flags.
    static constexpr int32_t onsetFlag = 1;
    static constexpr int32_t playedFlag = 2;
    static constexpr int32_t suppressedFlag = 4;

private:
    bool isLinked (uint64_t id) const noexcept;

    // The own record that still holds this stamp, or nullptr once it was
    // overwritten (or for stamp 0, which stands for nothing published).
    LinkEvent* ownEventWithStamp (int32_t stamp) const noexcept;

    SharedInstanceLinkBus& bus;
    const InstanceLinkIdentity& identity;
    const int ownSlotIndex;
    InstanceLinkSlot* const ownSlot;

    // Per-block values.
    int linkMode = 1;
    InstanceLinkIdentity::SelectedIds linkedIds {};
    int linkedIdCount = 0;
    bool linkActive = false;
    int64_t windowSamples = 1;
    int64_t nearLimitSamples = 1;
    float bleedFloor = 0.010350784f;
    uint32_t blockMs = 0;
    int32_t publishHoldoffSamples = 1;
};

} // namespace vembrik
