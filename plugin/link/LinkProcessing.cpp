#include "link/LinkProcessing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vembrik
{

namespace
{
    // The nearest whole number of samples, ties to even (the default rounding
    // mode), at least 1; also 1 for a rate that is not above 0.
    int64_t roundedSampleCount (double samples) noexcept
    {
        const auto rounded = std::nearbyint (samples);
        return rounded >= 1.0 ? (int64_t) rounded : 1;
    }

    int64_t sampleCount (double seconds, double sampleRate) noexcept
    {
        return roundedSampleCount (seconds * sampleRate);
    }

    float clampUnit (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }

    size_t ringIndexOfStamp (int32_t stamp) noexcept
    {
        return (size_t) ((stamp - 1) % linkEventRingSize);
    }
}

LinkProcessing::LinkProcessing (const InstanceLinkIdentity& owner) noexcept
    : bus (owner.getBus()),
      identity (owner),
      ownSlotIndex (owner.getInstanceLinkSlot()),
      ownSlot (ownSlotIndex >= 0 ? &bus.slots[(size_t) ownSlotIndex] : nullptr)
{
}

void LinkProcessing::prepare() noexcept
{
    linkPublishHoldoff = 0;
}

void LinkProcessing::prepareBlock (double sampleRate, float instanceLinkMode, float instanceLinkWindowMs,
                                   float thresholdLevel, uint32_t blockMsStamp) noexcept
{
    linkMode = std::nearbyint (instanceLinkMode) == 0.0f ? 0 : 1;
    linkedIdCount = identity.copySelectedInstanceLinkIds (linkedIds);
    linkActive = linkMode == 0 && ownSlot != nullptr && linkedIdCount > 0;

    // Written so that a NaN window falls to the lower limit.
    const auto windowMs = instanceLinkWindowMs >= 2.0f ? std::min (instanceLinkWindowMs, 40.0f) : 2.0f;
    windowSamples = roundedSampleCount (sampleRate * (double) windowMs / 1000.0);
    nearLimitSamples = std::min (sampleCount (0.0035, sampleRate), windowSamples);
    publishHoldoffSamples = (int32_t) sampleCount (0.0012, sampleRate);

    bleedFloor = std::max (1.3f * thresholdLevel, 0.010350784f);
    blockMs = blockMsStamp;
}

int32_t LinkProcessing::publishLinkEvent (int64_t time, float level) noexcept
{
    if (ownSlot == nullptr || linkPublishHoldoff >= 1)
        return 0;

    auto& slot = *ownSlot;
    auto count = slot.eventCount.load (std::memory_order_relaxed);

    // After 2^31 - 1 hits the count starts over instead of overflowing.
    if (count < 0 || count == std::numeric_limits<int32_t>::max())
        count = 0;

    const auto sequence = bus.eventSequence.fetch_add (1, std::memory_order_acq_rel) + 1;
    const auto stamp = count + 1;
    const auto storedLevel = level > 0.0f ? level : 0.0f;   // NaN becomes 0 too
    // A record with publishedMs 0 counts as invalid; a counter that happens
    // to read 0 must not hide the hit.
    const auto publishedMs = blockMs != 0 ? blockMs : 1u;

    auto& e = slot.events[(size_t) (count % linkEventRingSize)];
    e.stamp.store (0, std::memory_order_release);
    e.time.store (time, std::memory_order_release);
    e.level.store (storedLevel, std::memory_order_release);
    e.publishedMs.store (publishedMs, std::memory_order_release);
    e.flags.store (onsetFlag, std::memory_order_release);
    // The sequence closes the fields: a reader that acquires it sees them all.
    e.sequence.store (sequence, std::memory_order_release);
    e.stamp.store (stamp, std::memory_order_release);

    slot.lastEventTime.store (time, std::memory_order_release);
    slot.lastEventLevel.store (storedLevel, std::memory_order_release);
    slot.lastEventMs.store (publishedMs, std::memory_order_release);
    slot.eventCount.store (stamp, std::memory_order_release);

    linkPublishHoldoff = publishHoldoffSamples;
    return stamp;
}

LinkEvent* LinkProcessing::ownEventWithStamp (int32_t stamp) const noexcept
{
    if (ownSlot == nullptr || stamp <= 0)
        return nullptr;

    auto& e = ownSlot->events[ringIndexOfStamp (stamp)];
    return e.stamp.load (std::memory_order_acquire) == stamp ? &e : nullptr;
}

void LinkProcessing::updateLinkEventLevel (int32_t stamp, float level) noexcept
{
    if (auto* e = ownEventWithStamp (stamp))
    {
        const auto raised = clampUnit (level);

        if (raised > e->level.load (std::memory_order_relaxed))
            e->level.store (raised, std::memory_order_release);
    }
}

void LinkProcessing::markLinkEventOutcome (int32_t stamp, bool suppressed) noexcept
{
    if (auto* e = ownEventWithStamp (stamp))
    {
        const auto kept = e->flags.load (std::memory_order_relaxed) & ~(playedFlag | suppressedFlag);
        e->flags.store (kept + (suppressed ? suppressedFlag : playedFlag), std::memory_order_release);
    }
}

bool LinkProcessing::isLinked (uint64_t id) const noexcept
{
    return std::find (linkedIds.begin(), linkedIds.begin() + linkedIdCount, id) != linkedIds.begin() + linkedIdCount;
}

bool LinkProcessing::isBleed (int64_t onsetTime, float hitLevel) const noexcept
{
    if (! linkActive || onsetTime < 0)
        return false;

    float best = 0.0f;
    auto bestDistance = std::numeric_limits<int64_t>::max();
    bool found = false;

    for (int j = 0; j < instanceLinkSlotCount; ++j)
    {
        if (j == ownSlotIndex)
            continue;

        const auto& slot = bus.slots[(size_t) j];

        if (! slot.active.load (std::memory_order_acquire))
            continue;

        const auto id = slot.id.load (std::memory_order_acquire);

        if (id == 0 || ! isLinked (id))
            continue;

        const auto count = slot.eventCount.load (std::memory_order_acquire);

        if (count <= 0)
            continue;

        const auto visits = std::min (count, linkEventRingSize);

        for (int i = 0; i < visits; ++i)
        {
            const auto expected = count - i;
            const auto& e = slot.events[ringIndexOfStamp (expected)];

            if (e.stamp.load (std::memory_order_acquire) != expected)
                continue;

            // The sequence first: the writer stores it after the other fields,
            // so acquiring it makes them visible, and since no sequence ever
            // comes back, finding it unchanged below proves that no rewrite
            // began in between, even one that brought the stamp back after a
            // reset. The time and the level, on which the decision rests, are
            // read furthest apart, so the concurrency test sees rewrites
            // landing between them.
            const auto sequence = e.sequence.load (std::memory_order_acquire);
            const auto t = e.time.load (std::memory_order_acquire);
            const auto publishedMs = e.publishedMs.load (std::memory_order_acquire);
            const auto flags = e.flags.load (std::memory_order_acquire);
            const auto level = clampUnit (e.level.load (std::memory_order_acquire));

            // Rewritten (or emptied) while we read it: pass it over.
            if (e.stamp.load (std::memory_order_acquire) != expected
                  || e.sequence.load (std::memory_order_acquire) != sequence)
                continue;

            // From before this instance's last reset; everything behind it is older.
            if (sequence == 0 || sequence <= linkSequenceFloor)
                break;

            if (publishedMs == 0 || t < 0 || (flags & onsetFlag) == 0)
                continue;

            const auto d = onsetTime - t;

            if (d < -nearLimitSamples)
                continue;   // the other onset came clearly later

            if (d > windowSamples)
                break;      // outside the window, and older records are further out

            found = true;
            const auto distance = d < 0 ? -d : d;

            if (level > best || (level == best && distance < bestDistance))
            {
                best = level;
                bestDistance = distance;
            }
        }
    }

    if (! found || ! (best >= bleedFloor))
        return false;

    const auto ratio = bestDistance > nearLimitSamples ? 0.75f : 0.42f;
    return clampUnit (hitLevel) < best * ratio;
}

void LinkProcessing::resetLink() noexcept
{
    linkPublishHoldoff = 0;
    linkSequenceFloor = bus.eventSequence.load (std::memory_order_acquire);

    if (ownSlot != nullptr)
        ownSlot->clearHistory();
}

} // namespace vembrik
