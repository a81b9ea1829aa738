/*
 * Implements the bus that every instance in the process shares: one static object holding a fixed
 * array of slots, each with an active flag, an identifier, a name and a ring of event records.
 * Functions that change membership or names take an InstanceLinkBusLock and reach the bus through
 * its member. Audio threads read slots and events only through atomics, which the static_assert
 * requires to be lock-free. Claiming and releasing order their stores so that a reader never meets
 * an active slot still holding old events. Identifiers come from mixing a monotonic clock with the
 * wall clock and retrying until no active slot uses the value.
 */
#include "link/SharedInstanceLinkBus.h"

#include <chrono>

namespace vembrik
{

static_assert (std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free
                   && std::atomic<int32_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free
                   && std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the audio threads read the bus without locks");

void LinkEvent::clear() noexcept
{
    // Release stores throughout: a reader that acquires any emptied field
    // also sees the cleared stamp when it checks the stamp again.
    stamp.store (0, std::memory_order_release);
    // Time -1, publishedMs 0 and sequence 0 are the values that readers treat as no event.
    time.store (-1, std::memory_order_release);
    level.store (0.0f, std::memory_order_release);
    publishedMs.store (0, std::memory_order_release);
    sequence.store (0, std::memory_order_release);
    flags.store (0, std::memory_order_release);
}

void InstanceLinkSlot::clearHistory() noexcept
{
    for (auto& e : events)
        e.clear();

    lastEventTime.store (-1, std::memory_order_release);
    lastEventLevel.store (0.0f, std::memory_order_release);
    lastEventMs.store (0, std::memory_order_release);
    // The count goes last; a reader that acquires 0 visits no records of this slot.
    eventCount.store (0, std::memory_order_release);
}

//==============================================================================
InstanceLinkNameText::~InstanceLinkNameText()
{
    // The name lives in a heap string owned through the atomic pointer, and nullptr stands for the
    // empty name.
    delete text.exchange (nullptr);
}

juce::String InstanceLinkNameText::read (const InstanceLinkBusLock&) const
{
    // The lock argument requires the caller to hold the bus lock, which keeps replace from
    // deleting this string during the copy.
    const auto* current = text.load (std::memory_order_acquire);
    return current != nullptr ? *current : juce::String();
}

void InstanceLinkNameText::replace (const InstanceLinkBusLock&, const juce::String& newText)
{
    // Empty text is stored as nullptr, and read turns that back into an empty string.
    const auto* fresh = newText.isEmpty() ? nullptr : new juce::String (newText);
    delete text.exchange (fresh, std::memory_order_acq_rel);
}

//==============================================================================
SharedInstanceLinkBus& getSharedInstanceLinkBus()
{
    // This is a function-local static, built on first use with thread-safe initialisation and
    // shared by every caller in the program.
    static SharedInstanceLinkBus bus;
    return bus;
}

bool isInstanceLinkIdInUse (const InstanceLinkBusLock& held, uint64_t id, int slotToIgnore)
{
    // Zero always counts as in use, so no chooser returns it, and 0 can stand for "none" in slots
    // and lists.
    if (id == 0)
        return true;

    for (int i = 0; i < instanceLinkSlotCount; ++i)
    {
        const auto& slot = held.bus.slots[(size_t) i];

        // slotToIgnore lets an instance test an identifier while disregarding its own slot; -1
        // ignores none.
        if (i != slotToIgnore && slot.active.load (std::memory_order_acquire)
              && slot.id.load (std::memory_order_acquire) == id)
            return true;
    }

    return false;
}

bool isInstanceLinkIdInUse (uint64_t id, int slotToIgnore)
{
    // Takes the lock itself, for the duration of the scan.
    return isInstanceLinkIdInUse (InstanceLinkBusLock(), id, slotToIgnore);
}

juce::String makeDefaultInstanceLinkName (uint64_t id)
{
    // Keeps the last four uppercase hex digits, padded to four: id 0x1A2B3C gives "2B3C" and id
    // 0xF gives "000F", so different identifiers can share a default name.
    return "INST-" + juce::String::toHexString ((juce::int64) id).toUpperCase().getLastCharacters (4).paddedLeft ('0', 4);
}

uint64_t makeInstanceLinkIdSeed (uint64_t ticks, uint64_t wallClockMs) noexcept
{
    // Equal values would XOR to 0, so 1 is returned instead and the seed is never 0.
    return ticks == wallClockMs ? 1 : (ticks ^ wallClockMs);
}

uint64_t readInstanceLinkIdSeed()
{
    // Nanosecond ticks: instances created in the same microsecond still
    // start from different seeds.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    return makeInstanceLinkIdSeed ((uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (ticks).count(),
                                   (uint64_t) juce::Time::currentTimeMillis());
}

uint64_t chooseInstanceLinkId (const std::function<uint64_t()>& nextSeed,
                               const std::function<bool (uint64_t)>& isInUse)
{
    // The 64-bit golden-ratio constant spreads successive attempts over the
    // whole range even when the clocks barely moved between them.
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;

    for (uint64_t attempt = 1; attempt <= 64; ++attempt)
    {
        // Each attempt reads a fresh seed; a candidate of 0 is rejected by isInstanceLinkIdInUse.
        const auto candidate = nextSeed() ^ (k * attempt);

        if (! isInUse (candidate))
            return candidate;
    }

    // k is odd, so stepping by it visits every value and must end.
    auto value = nextSeed();

    while (value == 0 || isInUse (value))
        value += k;

    return value;
}

uint64_t chooseNewInstanceLinkId (const InstanceLinkBusLock& held, int slotToIgnore)
{
    return chooseInstanceLinkId (readInstanceLinkIdSeed,
                                 [&] (uint64_t candidate) { return isInstanceLinkIdInUse (held, candidate, slotToIgnore); });
}

int claimInstanceLinkSlot (const InstanceLinkBusLock& held, uint64_t id)
{
    for (int i = 0; i < instanceLinkSlotCount; ++i)
    {
        auto& slot = held.bus.slots[(size_t) i];

        // The first inactive slot wins, and its index is returned.
        if (slot.active.load (std::memory_order_acquire))
            continue;

        slot.id.store (id, std::memory_order_release);
        slot.clearHistory();
        // Last, so an audio thread that sees the slot active sees it empty.
        slot.active.store (true, std::memory_order_release);
        return i;
    }

    // -1 means every slot was active; the caller then has no slot.
    return -1;
}

void releaseInstanceLinkSlot (const InstanceLinkBusLock& held, int slot)
{
    if (slot < 0 || slot >= instanceLinkSlotCount)
        return;

    auto& s = held.bus.slots[(size_t) slot];
    // The active flag is cleared first, so audio threads stop treating the slot as linked before
    // its identifier and events are wiped.
    s.active.store (false, std::memory_order_release);
    s.id.store (0, std::memory_order_release);
    s.clearHistory();
    // Storing the empty name frees the heap string.
    s.name.replace (held, {});
}

juce::String readInstanceLinkSlotName (const InstanceLinkBusLock& held, int slot)
{
    if (slot < 0 || slot >= instanceLinkSlotCount)
        return {};

    return held.bus.slots[(size_t) slot].name.read (held);
}

void writeInstanceLinkSlotName (const InstanceLinkBusLock& held, int slot, const juce::String& name)
{
    if (slot >= 0 && slot < instanceLinkSlotCount)
        held.bus.slots[(size_t) slot].name.replace (held, name);
}

std::vector<InstanceLinkEndpoint> listInstanceLinkEndpoints (const InstanceLinkBusLock& held, uint64_t callerId)
{
    std::vector<InstanceLinkEndpoint> endpoints;
    endpoints.reserve ((size_t) instanceLinkSlotCount);

    for (int i = 0; i < instanceLinkSlotCount; ++i)
    {
        const auto& slot = held.bus.slots[(size_t) i];

        if (! slot.active.load (std::memory_order_acquire))
            continue;

        const auto id = slot.id.load (std::memory_order_acquire);

        // Slots with identifier 0 and the caller's own identifier are left out.
        if (id == 0 || id == callerId)
            continue;

        auto name = slot.name.read (held);

        if (name.isEmpty())
            name = "INST-" + juce::String (i + 1).paddedLeft ('0', 2);

        endpoints.push_back ({ id, name, i });
    }

    return endpoints;
}

uint64_t parseInstanceLinkId (const juce::String& text) noexcept
{
    uint64_t value = 0;

    // Characters that are not hex digits are skipped, so "INST-1A2B" parses to 0x1A2B; with more
    // than 16 digits only the last 16 remain, and empty text gives 0.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

        if (digit >= 0)
            value = (value << 4) | (uint64_t) digit;
    }

    return value;
}

} // namespace vembrik
