#pragma once

#include "link/InstanceLinkIdentity.h"

#include <algorithm>
#include <memory>
#include <vector>

// Helpers for tests on the process-wide link bus. The tests share one bus, so
// each releases what it creates and assumes nothing about the slots taken
// before it started.
namespace vembrik::linktest
{
    inline int countFreeSlots()
    {
        const InstanceLinkBusLock held;
        return (int) std::count_if (held.bus.slots.begin(), held.bus.slots.end(),
                                    [] (const InstanceLinkSlot& s) { return ! s.active.load(); });
    }

    inline int firstFreeSlot()
    {
        const InstanceLinkBusLock held;
        const auto it = std::find_if (held.bus.slots.begin(), held.bus.slots.end(),
                                      [] (const InstanceLinkSlot& s) { return ! s.active.load(); });
        return it == held.bus.slots.end() ? -1 : (int) (it - held.bus.slots.begin());
    }

    // Creates identities until one finds no slot; that one is the last entry.
    template <typename Owner = InstanceLinkIdentity, typename SlotOf>
    std::vector<std::unique_ptr<Owner>> fillTheBus (SlotOf slotOf)
    {
        std::vector<std::unique_ptr<Owner>> all;

        while (all.size() <= (size_t) instanceLinkSlotCount && (all.empty() || slotOf (*all.back()) >= 0))
            all.push_back (std::make_unique<Owner>());

        return all;
    }
}
