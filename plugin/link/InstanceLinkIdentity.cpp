/*
 * Gives one plugin instance its place on the process-wide link bus: a nonzero identifier, a
 * display name kept both here and in the claimed slot, and the list of linked identifiers. The
 * constructor chooses an identifier, names the instance and claims a slot within one hold of the
 * bus lock, and the destructor releases that slot. Renaming and restoring a saved state also run
 * under the lock. The selected list is published through atomics in a fixed order (zeros, entries,
 * count), which lets the audio thread copy it without locks.
 */
#include "link/InstanceLinkIdentity.h"

#include <algorithm>

namespace vembrik
{

InstanceLinkIdentity::InstanceLinkIdentity()
    : bus (getSharedInstanceLinkBus())
{
    // Every entry starts at 0, so a copy made before the first setSelectedInstanceLinkIds finds
    // nothing.
    for (auto& id : selectedInstanceLinkIds)
        id.store (0, std::memory_order_relaxed);

    // Choosing and claiming under one hold of the lock, so two instances
    // created on different threads cannot both take the same identifier.
    const InstanceLinkBusLock held (bus);
    // Passing -1 ignores no slot, so the identifier of every active slot counts as taken.
    const auto id = chooseNewInstanceLinkId (held, -1);
    const auto name = makeDefaultInstanceLinkName (id);

    instanceLinkId.store (id, std::memory_order_release);
    instanceLinkName.replace (held, name);
    // This is -1 when every slot is active; the slot-name write below and the release in the
    // destructor then do nothing.
    instanceLinkSlot = claimInstanceLinkSlot (held, id);
    writeInstanceLinkSlotName (held, instanceLinkSlot, name);
}

InstanceLinkIdentity::~InstanceLinkIdentity()
{
    // Under the lock: an editor listing the slots may be reading its name.
    const InstanceLinkBusLock held (bus);
    releaseInstanceLinkSlot (held, instanceLinkSlot);
}

juce::String InstanceLinkIdentity::readStoredName() const
{
    const InstanceLinkBusLock held (bus);
    return instanceLinkName.read (held);
}

juce::String InstanceLinkIdentity::getInstanceLinkName() const
{
    // A stored name of only spaces trims to empty and gives the default name.
    const auto name = readStoredName().trim();
    return name.isNotEmpty() ? name : makeDefaultInstanceLinkName (getInstanceLinkId());
}

void InstanceLinkIdentity::setInstanceLinkName (const juce::String& name)
{
    auto cleaned = name.trim();

    // Cutting at 24 characters can leave trailing spaces, so the result is trimmed again and may
    // end up shorter than 24.
    if (cleaned.length() > maxInstanceLinkNameLength)
        cleaned = cleaned.substring (0, maxInstanceLinkNameLength).trim();

    if (cleaned.isEmpty())
        cleaned = makeDefaultInstanceLinkName (getInstanceLinkId());

    const InstanceLinkBusLock held (bus);

    // The comparison happens under the lock, so an unchanged name neither replaces the stored
    // string nor rewrites the slot.
    if (instanceLinkName.read (held) == cleaned)
        return;

    instanceLinkName.replace (held, cleaned);
    writeInstanceLinkSlotName (held, instanceLinkSlot, cleaned);
}

void InstanceLinkIdentity::setSelectedInstanceLinkIds (const std::vector<uint64_t>& ids)
{
    const auto own = getInstanceLinkId();
    SelectedIds list {};
    int count = 0;

    for (const auto id : ids)
    {
        if (count == maxSelectedInstanceLinkIds)
            break;

        // For example, ids {5, own, 0, 5, 7} give list {5, 7} and count 2.
        if (id == 0 || id == own || std::find (list.begin(), list.begin() + count, id) != list.begin() + count)
            continue;

        list[(size_t) count++] = id;
    }

    // Positions past the new count end as 0, and copySelectedInstanceLinkIds skips 0.
    for (auto& entry : selectedInstanceLinkIds)
        entry.store (0, std::memory_order_release);

    for (int i = 0; i < count; ++i)
        selectedInstanceLinkIds[(size_t) i].store (list[(size_t) i], std::memory_order_release);

    selectedInstanceLinkIdCount.store (count, std::memory_order_release);
}

int InstanceLinkIdentity::copySelectedInstanceLinkIds (SelectedIds& out) const noexcept
{
    // The clamp keeps the loop inside the array whatever value the count holds.
    const auto count = std::clamp (selectedInstanceLinkIdCount.load (std::memory_order_acquire),
                                   0, maxSelectedInstanceLinkIds);
    int copied = 0;

    for (int i = 0; i < count; ++i)
        if (const auto id = selectedInstanceLinkIds[(size_t) i].load (std::memory_order_acquire); id != 0)
            out[(size_t) copied++] = id;

    return copied;
}

std::vector<uint64_t> InstanceLinkIdentity::getSelectedInstanceLinkIds() const
{
    SelectedIds ids {};
    const auto count = copySelectedInstanceLinkIds (ids);
    return { ids.begin(), ids.begin() + count };
}

std::vector<InstanceLinkEndpoint> InstanceLinkIdentity::listOtherInstances() const
{
    const InstanceLinkBusLock held (bus);
    return listInstanceLinkEndpoints (held, getInstanceLinkId());
}

InstanceLinkIdentity::RestoredInstanceLinkId
InstanceLinkIdentity::adoptRestoredInstanceLinkId (uint64_t restoredId, const juce::String& restoredName)
{
    RestoredInstanceLinkId result { false, restoredName };

    if (restoredId == 0)
        return result;

    const InstanceLinkBusLock held (bus);
    const auto current = getInstanceLinkId();
    auto adopted = restoredId;

    // The instance's own slot is ignored, so an identifier that only this instance holds is kept.
    if (restoredId != current && isInstanceLinkIdInUse (held, restoredId, instanceLinkSlot))
    {
        adopted = chooseNewInstanceLinkId (held, instanceLinkSlot);
        result.choseNewId = true;
    }

    if (adopted != current)
    {
        instanceLinkId.store (adopted, std::memory_order_release);

        // The slot takes the new identifier as well, so other instances list and match it; without
        // a slot only the member changes.
        if (instanceLinkSlot >= 0)
            bus.slots[(size_t) instanceLinkSlot].id.store (adopted, std::memory_order_release);
    }

    if (result.choseNewId)
    {
        const auto savedName = restoredName.trim();

        // A name equal to the saved identifier's default follows the new identifier; a name the
        // user typed is kept.
        if (savedName.isEmpty() || savedName == makeDefaultInstanceLinkName (restoredId))
            result.nameToRestore = makeDefaultInstanceLinkName (adopted);
    }

    return result;
}

} // namespace vembrik
