#pragma once

#include "link/SharedInstanceLinkBus.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vembrik
{

/*  One instance's place among the linked instances of the process: its
    identifier, its display name, its bus slot and the identifiers it is
    linked with. The processor owns one from construction to destruction.

    Everything here runs on the message thread except
    copySelectedInstanceLinkIds and getInstanceLinkSlot, which the audio
    thread uses without locks.
*/
class InstanceLinkIdentity
{
public:
    static constexpr int maxSelectedInstanceLinkIds = 16;
    static constexpr int maxInstanceLinkNameLength = 24;

    using SelectedIds = std::array<uint64_t, (size_t) maxSelectedInstanceLinkIds>;

    // Chooses an identifier no live instance uses, takes its default name and
    // claims the first free slot (none when all 32 are taken).
    InstanceLinkIdentity();
    ~InstanceLinkIdentity();

    InstanceLinkIdentity (const InstanceLinkIdentity&) = delete;
    InstanceLinkIdentity& operator= (const InstanceLinkIdentity&) = delete;

    SharedInstanceLinkBus& getBus() const noexcept    { return bus; }
    int getInstanceLinkSlot() const noexcept          { return instanceLinkSlot; }
    uint64_t getInstanceLinkId() const noexcept       { return instanceLinkId.load (std::memory_order_acquire); }

    // The stored name trimmed, or the default name when that is empty.
    juce::String getInstanceLinkName() const;

    // Trims, keeps at most 24 characters (trimmed again), falls back to the
    // default name; stores and publishes the result only when it changed.
    void setInstanceLinkName (const juce::String& name);

    // Keeps the nonzero identifiers other than this instance's own, without
    // duplicates, in order, at most 16.
    void setSelectedInstanceLinkIds (const std::vector<uint64_t>& ids);
    std::vector<uint64_t> getSelectedInstanceLinkIds() const;

    // Audio thread: the nonzero selected identifiers into `out`; returns how
    // many. Lock-free and allocation-free.
    int copySelectedInstanceLinkIds (SelectedIds& out) const noexcept;

    // The other live instances, as the link chooser shows them.
    std::vector<InstanceLinkEndpoint> listOtherInstances() const;

    struct RestoredInstanceLinkId
    {
        bool choseNewId = false;      // the saved identifier belonged to another live instance
        juce::String nameToRestore;   // to be passed to setInstanceLinkName
    };

    // Takes over the identifier of a saved state (`restoredId` 0 when the
    // state had none). A saved identifier that another live instance holds,
    // as after duplicating a track, is replaced by a new one; the copy then
    // shows its own default name instead of the other's. The test and the
    // change of identifier happen under one hold of the bus lock.
    RestoredInstanceLinkId adoptRestoredInstanceLinkId (uint64_t restoredId, const juce::String& restoredName);

    // Written only by setSelectedInstanceLinkIds: first all entries to 0, then
    // the list, then the count; a reader skips a 0 among the first count.
    std::array<std::atomic<uint64_t>, (size_t) maxSelectedInstanceLinkIds> selectedInstanceLinkIds;
    std::atomic<int32_t> selectedInstanceLinkIdCount { 0 };

private:
    juce::String readStoredName() const;

    SharedInstanceLinkBus& bus;
    std::atomic<uint64_t> instanceLinkId { 0 };
    int instanceLinkSlot = -1;
    InstanceLinkNameText instanceLinkName;
};

} // namespace vembrik
