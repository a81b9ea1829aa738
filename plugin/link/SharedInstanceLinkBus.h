#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace vembrik
{

inline constexpr int instanceLinkSlotCount = 32;
inline constexpr int linkEventRingSize = 32;

// One published hit. Every field is atomic because other instances' audio
// threads read it while the owner's audio thread may be rewriting it; `stamp`
// tells a reader whether the record it read is complete (see LinkProcessing).
struct LinkEvent
{
    std::atomic<int64_t> time { -1 };
    std::atomic<float> level { 0.0f };
    std::atomic<uint32_t> publishedMs { 0 };
    std::atomic<uint64_t> sequence { 0 };
    std::atomic<int32_t> flags { 0 };
    std::atomic<int32_t> stamp { 0 };

    // Empties the record: the stamp goes first, so a reader that sees any of
    // the emptied fields can no longer find the stamp it expects.
    void clear() noexcept;
};

class InstanceLinkBusLock;

// A display name. It is read and replaced only while the bus lock is held
// (by the editor's listing, name changes, the state code), never by an audio
// thread; the text is an immutable heap copy swapped by pointer exchange, and
// because nobody reads it outside the lock, a replaced copy is freed at once.
class InstanceLinkNameText
{
public:
    InstanceLinkNameText() = default;
    ~InstanceLinkNameText();

    InstanceLinkNameText (const InstanceLinkNameText&) = delete;
    InstanceLinkNameText& operator= (const InstanceLinkNameText&) = delete;

    juce::String read (const InstanceLinkBusLock&) const;
    void replace (const InstanceLinkBusLock&, const juce::String& newText);

private:
    std::atomic<const juce::String*> text { nullptr };
};

// One instance's entry on the bus.
struct InstanceLinkSlot
{
    std::atomic<bool> active { false };
    std::atomic<uint64_t> id { 0 };
    std::atomic<int64_t> lastEventTime { -1 };
    std::atomic<float> lastEventLevel { 0.0f };
    std::atomic<uint32_t> lastEventMs { 0 };
    std::array<LinkEvent, linkEventRingSize> events;
    std::atomic<int32_t> eventCount { 0 };
    InstanceLinkNameText name;

    // Empties every record, then the counters, `eventCount` last.
    void clearHistory() noexcept;
};

// The process-wide table through which the instances of one process find
// each other and see each other's hits.
struct SharedInstanceLinkBus
{
    std::array<InstanceLinkSlot, instanceLinkSlotCount> slots;
    std::atomic<uint64_t> eventSequence { 0 };

    // Taken on the message thread only: slot claims and releases, identifier
    // tests, name reads and writes, listing. Audio threads never take it.
    std::mutex lock;
};

// Created on first use, lives until the process exits.
SharedInstanceLinkBus& getSharedInstanceLinkBus();

// Holds the bus lock for its lifetime. Functions that must run under the lock
// take one, so they cannot be called without it, and find the bus through it.
class InstanceLinkBusLock
{
public:
    explicit InstanceLinkBusLock (SharedInstanceLinkBus& busToLock = getSharedInstanceLinkBus())
        : bus (busToLock), guard (busToLock.lock) {}

    SharedInstanceLinkBus& bus;

private:
    std::lock_guard<std::mutex> guard;
};

// What the link chooser lists for another live instance.
struct InstanceLinkEndpoint
{
    uint64_t id = 0;
    juce::String name;
    int slot = -1;      // its place on the bus, 0…31
};

// True for 0 (never a valid identifier), or when a slot other than
// `slotToIgnore` (-1 ignores none) is active with this identifier.
bool isInstanceLinkIdInUse (const InstanceLinkBusLock&, uint64_t id, int slotToIgnore);
bool isInstanceLinkIdInUse (uint64_t id, int slotToIgnore);

// "INST-" and the identifier's last four upper-case hexadecimal digits.
juce::String makeDefaultInstanceLinkName (uint64_t id);

// Mixes a tick count and the wall clock in milliseconds; 1 when they agree,
// so the seed is never 0.
uint64_t makeInstanceLinkIdSeed (uint64_t ticks, uint64_t wallClockMs) noexcept;

// A seed from the high-resolution tick counter and the wall clock.
uint64_t readInstanceLinkIdSeed();

// The identifier search: 64 candidates seed XOR (K × attempt), each from a
// fresh seed, then a fresh seed stepped by K until it is nonzero and unused.
uint64_t chooseInstanceLinkId (const std::function<uint64_t()>& nextSeed,
                               const std::function<bool (uint64_t)>& isInUse);

// The search above with the clock seeds, against the live slots.
uint64_t chooseNewInstanceLinkId (const InstanceLinkBusLock&, int slotToIgnore);

// Claims the first inactive slot for `id` with an empty history; -1 when all
// are taken.
int claimInstanceLinkSlot (const InstanceLinkBusLock&, uint64_t id);

// Frees a slot (0…31; anything else is ignored): inactive, identifier 0,
// empty history and name.
void releaseInstanceLinkSlot (const InstanceLinkBusLock&, int slot);

juce::String readInstanceLinkSlotName (const InstanceLinkBusLock&, int slot);
void writeInstanceLinkSlotName (const InstanceLinkBusLock&, int slot, const juce::String& name);

// Every active slot with a nonzero identifier other than `callerId`, in slot
// order; a slot without a name is shown by its position, "INST-01"…"INST-32".
std::vector<InstanceLinkEndpoint> listInstanceLinkEndpoints (const InstanceLinkBusLock&, uint64_t callerId);

// An identifier from saved text: its hexadecimal digits in order, in either
// case, every other character ignored (0 when there are none). More than 16
// digits keep the last 16.
uint64_t parseInstanceLinkId (const juce::String& text) noexcept;

} // namespace vembrik
