/*
 * Exercises the process-wide instance-link bus: a table of slots, each holding an active flag, a
 * 64-bit identifier, a name and event counters, which every InstanceLinkIdentity shares. An
 * identity claims the first free slot when constructed and clears it when destroyed; when no slot
 * is free it still gets a nonzero identifier and a local name but publishes nothing. The free
 * helpers under test cover default names, hex parsing, seed making and the identifier search that
 * construction and state restore rely on. Because the bus outlives each test, tests count the free
 * slots rather than assume an empty bus, and slot names are only read or written while an
 * InstanceLinkBusLock is held.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace vembrik;
using namespace vembrik::linktest;

namespace
{
    using Identities = std::vector<std::unique_ptr<InstanceLinkIdentity>>;

    // The step the identifier search is expected to use; the tests build their expected candidates
    // from it instead of asking the code under test.
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;

    // Holds the bus lock for the read, as the slot-name accessor requires; callers use it only for
    // identities that hold a slot.
    juce::String slotNameOf (const InstanceLinkIdentity& identity)
    {
        const InstanceLinkBusLock held;
        return readInstanceLinkSlotName (held, identity.getInstanceLinkSlot());
    }

    bool isListed (const std::vector<InstanceLinkEndpoint>& list, uint64_t id)
    {
        return std::any_of (list.begin(), list.end(), [id] (const auto& e) { return e.id == id; });
    }
}

//==============================================================================
TEST (InstanceLinkBus, DefaultNameShowsTheLastFourHexDigits)
{
    // Only the low 16 bits reach the name, as four upper-case hex digits padded with zeros, so
    // 0x10000 and 0 both give INST-0000.
    const std::pair<uint64_t, const char*> cases[] = {
        { 0x2Full, "INST-002F" },
        { 0x1234567890ABF708ull, "INST-F708" },
        { 0x1ull, "INST-0001" },
        { 0xA0Bull, "INST-0A0B" },
        { 0xABCDEull, "INST-BCDE" },
        { 0x10000ull, "INST-0000" },
        { 0xFFFFFFFFFFFFFFFFull, "INST-FFFF" },
    };

    for (const auto& [id, expected] : cases)
        EXPECT_EQ (makeDefaultInstanceLinkName (id), juce::String (expected)) << std::hex << id;
}

TEST (InstanceLinkBus, ZeroIsAlwaysInUse)
{
    // Identifier 0 is reserved: it counts as in use whichever slot is excluded, including -1 for
    // none.
    for (int slotToIgnore : { -1, 0, 5, 31 })
        EXPECT_TRUE (isInstanceLinkIdInUse (0, slotToIgnore)) << slotToIgnore;
}

// The second argument excludes one slot from the search, so an identity asking about its own
// identifier gets false; once it is destroyed, no slot holds the identifier any more.
TEST (InstanceLinkBus, IdInUseExactlyWhileALiveSlotHoldsIt)
{
    auto a = std::make_unique<InstanceLinkIdentity>();
    ASSERT_GE (a->getInstanceLinkSlot(), 0);
    const auto id = a->getInstanceLinkId();

    EXPECT_TRUE (isInstanceLinkIdInUse (id, -1));
    EXPECT_FALSE (isInstanceLinkIdInUse (id, a->getInstanceLinkSlot()));

    a.reset();
    EXPECT_FALSE (isInstanceLinkIdInUse (id, -1));
}

TEST (InstanceLinkBus, ParsesHexDigitsIgnoringEverythingElse)
{
    // Each hex digit, in either case, is shifted in from the right and anything else is skipped;
    // beyond sixteen digits the oldest fall off the top, and text with no digits gives 0.
    const std::pair<const char*, uint64_t> cases[] = {
        { "2F", 0x2F },
        { "  2f  ", 0x2F },
        { "0x2F", 0x2F },                   // the x is no digit; the leading 0 adds nothing
        { "DEAD-beef", 0xDEADBEEF },
        { "FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull },
        { "1234567890ABCDEF1", 0x234567890ABCDEF1ull },   // seventeen digits keep the last sixteen
        { "", 0 },
        { "xyz", 0 },
        { "0", 0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseInstanceLinkId (text), expected) << text;
}

TEST (InstanceLinkBus, SeedIsNeverZero)
{
    // The cases fit an XOR of the two inputs with a result of 0 replaced by 1: 0x12 ^ 0x30 is
    // 0x22, while 5 ^ 5 and 0 ^ 0 both give 1.
    EXPECT_EQ (makeInstanceLinkIdSeed (5, 5), 1u);
    EXPECT_EQ (makeInstanceLinkIdSeed (0, 0), 1u);
    EXPECT_EQ (makeInstanceLinkIdSeed (0x12, 0x30), 0x22u);
}

TEST (InstanceLinkBus, IdSearchXorsFreshSeedsThenStepsByTheGoldenRatio)
{
    // Seed i (counted from 1) is base + i.
    constexpr uint64_t base = 0x5000;
    // seeds() makes a fresh generator for each search, giving base + 1, base + 2 and so on;
    // candidate(a) is the value the search should try on attempt a, its seed XORed with k times a,
    // e.g. attempt 1 tries 0x5001 ^ k.
    const auto seeds = [] { return [n = uint64_t { 0 }]() mutable { return base + ++n; }; };
    const auto candidate = [] (uint64_t attempt) { return (base + attempt) ^ (k * attempt); };

    // The first free candidate wins.
    {
        // With the first two candidates taken, the third one is returned.
        const std::set<uint64_t> taken { candidate (1), candidate (2) };
        EXPECT_EQ (chooseInstanceLinkId (seeds(), [&] (uint64_t id) { return taken.count (id) > 0; }),
                   candidate (3));
    }

    // A candidate of 0 is never taken, even when nothing else is in use.
    {
        // The first seed equals k, so attempt 1 gives k ^ k = 0, which the search rejects on its
        // own; attempt 2 uses base + 2 and gives candidate(2).
        const auto seedGivingZero = [n = 0]() mutable { return ++n == 1 ? k : base + (uint64_t) n; };
        EXPECT_EQ (chooseInstanceLinkId (seedGivingZero, [] (uint64_t id) { return id == 0; }), candidate (2));
    }

    // After 64 rejections a fresh seed steps by K past every identifier in
    // use, and past 0.
    {
        // All 64 XORed candidates are taken, which drives the search into its stepping phase with
        // a 65th seed.
        std::set<uint64_t> taken;
        for (uint64_t attempt = 1; attempt <= 64; ++attempt)
            taken.insert (candidate (attempt));

        // The 65th seed is -K: one step gives 0, the next K.
        const auto seedsToMinusK = [n = uint64_t { 0 }]() mutable { return ++n <= 64 ? base + n : uint64_t { 0 } - k; };
        // The 65th seed -K is itself taken; adding K gives 0, which is skipped, and adding K once
        // more gives K, which is free.
        taken.insert (uint64_t { 0 } - k);

        EXPECT_EQ (chooseInstanceLinkId (seedsToMinusK, [&] (uint64_t id) { return taken.count (id) > 0; }), k);
    }

    {
        // Here the 65th seed is base + 65, tried as it is and not XORed; it and base + 65 + K are
        // taken, so the third value, base + 65 + 2K, wins.
        std::set<uint64_t> taken;
        for (uint64_t attempt = 1; attempt <= 64; ++attempt)
            taken.insert (candidate (attempt));
        taken.insert (base + 65);
        taken.insert (base + 65 + k);

        EXPECT_EQ (chooseInstanceLinkId (seeds(), [&] (uint64_t id) { return taken.count (id) > 0; }),
                   base + 65 + 2 * k);
    }
}

//==============================================================================
TEST (InstanceLinkIdentity, LiveIdentitiesAreDistinctWithDefaultNamesAndOwnSlots)
{
    constexpr int count = 10;
    // Other tests may leave identities alive on the shared bus, so the test first checks that ten
    // slots are free.
    ASSERT_GE (countFreeSlots(), count);

    Identities all;
    for (int i = 0; i < count; ++i)
        all.push_back (std::make_unique<InstanceLinkIdentity>());

    std::set<uint64_t> ids;
    std::set<int> slots;
    auto& bus = getSharedInstanceLinkBus();

    for (const auto& identity : all)
    {
        const auto id = identity->getInstanceLinkId();
        const auto slot = identity->getInstanceLinkSlot();
        ASSERT_GE (slot, 0);
        EXPECT_NE (id, 0u);
        ids.insert (id);
        slots.insert (slot);

        // The identity's slot on the bus itself must be marked active and carry the same
        // identifier the identity reports.
        EXPECT_TRUE (bus.slots[(size_t) slot].active.load());
        EXPECT_EQ (bus.slots[(size_t) slot].id.load(), id);
        EXPECT_EQ (identity->getInstanceLinkName(), makeDefaultInstanceLinkName (id));
        EXPECT_EQ (slotNameOf (*identity), makeDefaultInstanceLinkName (id));
        EXPECT_TRUE (identity->getSelectedInstanceLinkIds().empty());
    }

    EXPECT_EQ (ids.size(), (size_t) count);
    EXPECT_EQ (slots.size(), (size_t) count);

    // Each sees the nine others under their names, and not itself.
    for (const auto& identity : all)
    {
        // The listing comes from the bus slots and leaves out the caller's own entry, so each
        // identity sees the other nine.
        const auto listed = identity->listOtherInstances();
        EXPECT_FALSE (isListed (listed, identity->getInstanceLinkId()));

        for (const auto& other : all)
        {
            if (other == identity)
                continue;

            const auto it = std::find_if (listed.begin(), listed.end(),
                                          [&] (const auto& e) { return e.id == other->getInstanceLinkId(); });
            ASSERT_NE (it, listed.end());
            EXPECT_EQ (it->name, other->getInstanceLinkName());
        }
    }
}

TEST (InstanceLinkIdentity, ThirtyThirdInstanceGetsNoSlot)
{
    const auto freeAtStart = countFreeSlots();
    auto all = fillTheBus ([] (const InstanceLinkIdentity& i) { return i.getInstanceLinkSlot(); });
    // The helper is expected to create one identity more than there were free slots, the last of
    // which found the bus full.
    ASSERT_EQ ((int) all.size(), freeAtStart + 1);

    auto extra = std::move (all.back());
    all.pop_back();
    // The identity without a slot reports -1, yet still has a nonzero identifier and its default
    // name.
    ASSERT_EQ (extra->getInstanceLinkSlot(), -1);

    const auto extraId = extra->getInstanceLinkId();
    EXPECT_NE (extraId, 0u);
    EXPECT_EQ (extra->getInstanceLinkName(), makeDefaultInstanceLinkName (extraId));

    for (const auto& identity : all)
    {
        EXPECT_NE (identity->getInstanceLinkId(), extraId);
        EXPECT_FALSE (isListed (identity->listOtherInstances(), extraId));
    }

    // Its name is kept but reaches no slot.
    extra->setInstanceLinkName ("Floor Tom");
    EXPECT_EQ (extra->getInstanceLinkName(), "Floor Tom");
    {
        const InstanceLinkBusLock held;
        for (int slot = 0; slot < instanceLinkSlotCount; ++slot)
            EXPECT_NE (readInstanceLinkSlotName (held, slot), "Floor Tom") << slot;
    }

    // It still sees everyone else.
    const auto seenByExtra = extra->listOtherInstances();
    for (const auto& identity : all)
        EXPECT_TRUE (isListed (seenByExtra, identity->getInstanceLinkId()));

    // Destroying it touches no slot.
    extra.reset();
    // Destroying the identity without a slot must leave every live slot's flag, identifier and
    // name as they were.
    auto& bus = getSharedInstanceLinkBus();
    for (const auto& identity : all)
    {
        const auto& slot = bus.slots[(size_t) identity->getInstanceLinkSlot()];
        EXPECT_TRUE (slot.active.load());
        EXPECT_EQ (slot.id.load(), identity->getInstanceLinkId());
        EXPECT_EQ (slotNameOf (*identity), identity->getInstanceLinkName());
    }

    // A freed slot goes to the next instance created.
    ASSERT_GE (all.size(), 2u);
    // With at least two entries, index size / 2 is never 0, so all.front() survives for the
    // listing checks that follow.
    const auto middle = all.size() / 2;
    const auto freedSlot = all[middle]->getInstanceLinkSlot();
    const auto goneId = all[middle]->getInstanceLinkId();
    all[middle].reset();

    auto next = std::make_unique<InstanceLinkIdentity>();
    // The bus was full, so the slot just freed is the only one left and the new identity must take
    // it.
    EXPECT_EQ (next->getInstanceLinkSlot(), freedSlot);
    EXPECT_FALSE (isListed (all.front()->listOtherInstances(), goneId));
    EXPECT_TRUE (isListed (all.front()->listOtherInstances(), next->getInstanceLinkId()));
}

TEST (InstanceLinkIdentity, DestructionFreesTheSlotForTheNextInstance)
{
    // The first identity created must take the lowest free slot, which the later reuse check
    // depends on.
    const auto lowestFree = firstFreeSlot();
    ASSERT_GE (lowestFree, 0);

    auto a = std::make_unique<InstanceLinkIdentity>();
    EXPECT_EQ (a->getInstanceLinkSlot(), lowestFree);
    auto b = std::make_unique<InstanceLinkIdentity>();
    auto c = std::make_unique<InstanceLinkIdentity>();
    ASSERT_GE (c->getInstanceLinkSlot(), 0);

    const auto slotOfA = a->getInstanceLinkSlot(), slotOfC = c->getInstanceLinkSlot();
    const auto idOfA = a->getInstanceLinkId();
    a->setInstanceLinkName ("Kick In");
    ASSERT_TRUE (isListed (b->listOtherInstances(), idOfA));

    a.reset();

    const auto& slot = getSharedInstanceLinkBus().slots[(size_t) slotOfA];
    // Destruction resets the slot completely: inactive, identifier 0, no events, last event time
    // -1 and an empty name, so a later owner inherits nothing.
    EXPECT_FALSE (slot.active.load());
    EXPECT_EQ (slot.id.load(), 0u);
    EXPECT_EQ (slot.eventCount.load(), 0);
    EXPECT_EQ (slot.lastEventTime.load(), -1);
    {
        const InstanceLinkBusLock held;
        EXPECT_TRUE (readInstanceLinkSlotName (held, slotOfA).isEmpty());
    }
    EXPECT_FALSE (isListed (b->listOtherInstances(), idOfA));

    // Each took the first free slot, so with a and c gone, a's slot is the
    // first free one and c's the next.
    c.reset();
    // d is created first and gets the lower free slot, a's; e gets the next, c's.
    InstanceLinkIdentity d, e;
    EXPECT_EQ (d.getInstanceLinkSlot(), slotOfA);
    EXPECT_EQ (e.getInstanceLinkSlot(), slotOfC);
    EXPECT_EQ (slotNameOf (d), makeDefaultInstanceLinkName (d.getInstanceLinkId()));
}

TEST (InstanceLinkIdentity, ListingShowsAnUnnamedSlotByItsPosition)
{
    InstanceLinkIdentity a, b;
    ASSERT_GE (b.getInstanceLinkSlot(), 0);
    {
        const InstanceLinkBusLock held;
        // Clearing b's name directly on the bus makes the listing fall back to a name built from
        // b's slot position.
        writeInstanceLinkSlotName (held, b.getInstanceLinkSlot(), {});
    }

    const auto listed = a.listOtherInstances();
    const auto it = std::find_if (listed.begin(), listed.end(),
                                  [&] (const auto& e) { return e.id == b.getInstanceLinkId(); });
    ASSERT_NE (it, listed.end());
    // The position counts from 1 and is padded to two digits, e.g. slot 4 lists as INST-05.
    EXPECT_EQ (it->name, "INST-" + juce::String (b.getInstanceLinkSlot() + 1).paddedLeft ('0', 2));
}

TEST (InstanceLinkIdentity, NamesAreTrimmedCutToTwentyFourAndDefaulted)
{
    InstanceLinkIdentity a;
    ASSERT_GE (a.getInstanceLinkSlot(), 0);
    const auto defaultName = makeDefaultInstanceLinkName (a.getInstanceLinkId());

    // Names are trimmed, cut to 24 characters, trimmed again and replaced by the default when
    // blank; the accented case is 24 characters but 25 bytes, so cutting by bytes would give a
    // different result.
    const std::pair<juce::String, juce::String> cases[] = {
        { "  Snare  ", "Snare" },
        { "\tKick\n", "Kick" },
        { "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWX" },
        { "Room mic                far", "Room mic" },                  // the cut ends in spaces
        { "        Overhead Left Side X", "Overhead Left Side X" },     // trimmed before the cut
        { juce::String::fromUTF8 ("\xc3\x9c" "berkopf-Mikrofon-Links-Oben"),
          juce::String::fromUTF8 ("\xc3\x9c" "berkopf-Mikrofon-Links-") }, // characters, not bytes
        { "", defaultName },
        { "     ", defaultName },
        { " \t\n ", defaultName },
    };

    for (const auto& [input, expected] : cases)
    {
        // Setting a different name first makes every case a real change, so the path that skips
        // unchanged names is not taken here.
        a.setInstanceLinkName ("Something Else");
        a.setInstanceLinkName (input);
        EXPECT_EQ (a.getInstanceLinkName(), expected) << input;
        EXPECT_EQ (slotNameOf (a), expected) << input;
    }
}

TEST (InstanceLinkIdentity, SettingTheCurrentNameLeavesTheBusAlone)
{
    InstanceLinkIdentity a;
    ASSERT_GE (a.getInstanceLinkSlot(), 0);
    a.setInstanceLinkName ("Snare Top");

    // Writes straight into the slot under the lock, bypassing the identity, so a later read shows
    // whether setInstanceLinkName wrote the bus.
    const auto overwriteSlotName = [&] (const juce::String& marker)
    {
        const InstanceLinkBusLock held;
        writeInstanceLinkSlotName (held, a.getInstanceLinkSlot(), marker);
    };

    // A marker written behind the identity's back shows whether the bus was touched.
    overwriteSlotName ("marker");
    a.setInstanceLinkName ("Snare Top");
    EXPECT_EQ (slotNameOf (a), "marker");
    a.setInstanceLinkName ("   Snare Top  ");
    EXPECT_EQ (slotNameOf (a), "marker");

    // The comparison is case-sensitive.
    a.setInstanceLinkName ("snare top");
    EXPECT_EQ (slotNameOf (a), "snare top");
    EXPECT_EQ (a.getInstanceLinkName(), "snare top");

    // The default name is the current name once stored.
    a.setInstanceLinkName ({});
    overwriteSlotName ("marker");
    a.setInstanceLinkName ("  ");
    EXPECT_EQ (slotNameOf (a), "marker");
}

TEST (InstanceLinkIdentity, SelectionSkipsZeroItselfAndDuplicates)
{
    InstanceLinkIdentity a;
    const auto own = a.getInstanceLinkId();
    // XOR with a nonzero constant makes x and y differ from own and from each other, and keeps
    // them nonzero.
    const uint64_t x = own ^ 0x10, y = own ^ 0x20;

    // Zero, the identity's own identifier and the second x are dropped; the rest keep the order
    // they first appear in, and the count is stored apart from the list.
    a.setSelectedInstanceLinkIds ({ 0, own, x, y, x });
    EXPECT_EQ (a.getSelectedInstanceLinkIds(), (std::vector<uint64_t> { x, y }));
    EXPECT_EQ (a.selectedInstanceLinkIdCount.load(), 2);

    std::vector<uint64_t> twenty;
    // Twenty distinct identifiers, of which only the first sixteen are kept.
    for (uint64_t i = 1; i <= 20; ++i)
        twenty.push_back (own ^ (i << 8));

    a.setSelectedInstanceLinkIds (twenty);
    EXPECT_EQ (a.getSelectedInstanceLinkIds(), std::vector<uint64_t> (twenty.begin(), twenty.begin() + 16));
    EXPECT_EQ (a.selectedInstanceLinkIdCount.load(), 16);

    // A shorter list leaves no stale identifiers behind it.
    a.setSelectedInstanceLinkIds ({ y });
    EXPECT_EQ (a.getSelectedInstanceLinkIds(), std::vector<uint64_t> { y });
    // Every entry past the new count must be zeroed, not left holding an identifier from the
    // longer list.
    for (size_t i = 1; i < a.selectedInstanceLinkIds.size(); ++i)
        EXPECT_EQ (a.selectedInstanceLinkIds[i].load(), 0u) << i;

    a.setSelectedInstanceLinkIds ({});
    EXPECT_TRUE (a.getSelectedInstanceLinkIds().empty());
    EXPECT_EQ (a.selectedInstanceLinkIdCount.load(), 0);
}

TEST (InstanceLinkIdentity, SelectionReaderSkipsZerosAmongTheCountedEntries)
{
    InstanceLinkIdentity a;
    const auto own = a.getInstanceLinkId();
    const uint64_t x = own ^ 0x10, y = own ^ 0x20, z = own ^ 0x30;

    // What a reader can meet while the list is being replaced.
    a.setSelectedInstanceLinkIds ({ x, y, z });
    // Leaves the count at 3 with a zero in the middle, as a reader might see while the list is
    // being rewritten; readers skip the zero.
    a.selectedInstanceLinkIds[1].store (0);
    EXPECT_EQ (a.getSelectedInstanceLinkIds(), (std::vector<uint64_t> { x, z }));

    InstanceLinkIdentity::SelectedIds copy {};
    // The copy packs the nonzero entries at the front of the array and returns how many it wrote.
    EXPECT_EQ (a.copySelectedInstanceLinkIds (copy), 2);
    EXPECT_EQ (copy[0], x);
    EXPECT_EQ (copy[1], z);
}

//==============================================================================
TEST (InstanceLinkIdentity, RestoringItsOwnIdKeepsIdAndName)
{
    InstanceLinkIdentity a;
    const auto id = a.getInstanceLinkId();
    a.setInstanceLinkName ("Snare");

    // The identifier is already its own, so nothing changes and the saved name is handed back for
    // the caller to apply.
    const auto restored = a.adoptRestoredInstanceLinkId (id, "Snare");
    EXPECT_FALSE (restored.choseNewId);
    EXPECT_EQ (restored.nameToRestore, "Snare");
    EXPECT_EQ (a.getInstanceLinkId(), id);
}

TEST (InstanceLinkIdentity, RestoringAnIdHeldByAnotherLiveInstanceChoosesANewOne)
{
    InstanceLinkIdentity original;
    ASSERT_GE (original.getInstanceLinkSlot(), 0);
    const auto held = original.getInstanceLinkId();
    const auto heldDefault = makeDefaultInstanceLinkName (held);

    // Saved name → name the copy shows; an empty result stands for the
    // copy's own default name.
    const std::pair<juce::String, juce::String> cases[] = {
        { heldDefault, {} },
        { "  " + heldDefault + " ", {} },
        { "", {} },
        { "   ", {} },
        { "Snare", "Snare" },
        { heldDefault.toLowerCase(), heldDefault.toLowerCase() },
    };

    for (const auto& [savedName, expected] : cases)
    {
        original.setInstanceLinkName (savedName);
        const auto originalName = original.getInstanceLinkName();

        // Each case builds a fresh copy, which frees its slot at the end of the iteration.
        InstanceLinkIdentity copy;
        ASSERT_GE (copy.getInstanceLinkSlot(), 0);
        const auto restored = copy.adoptRestoredInstanceLinkId (held, savedName);
        // adoptRestoredInstanceLinkId only returns the name; the caller applies it, and an empty
        // result resolves to the new default.
        copy.setInstanceLinkName (restored.nameToRestore);

        const auto newId = copy.getInstanceLinkId();
        EXPECT_TRUE (restored.choseNewId) << savedName;
        EXPECT_NE (newId, held);
        EXPECT_NE (newId, 0u);
        EXPECT_EQ (getSharedInstanceLinkBus().slots[(size_t) copy.getInstanceLinkSlot()].id.load(), newId);
        // Excluding the copy's own slot, no other slot may hold the newly chosen identifier.
        EXPECT_FALSE (isInstanceLinkIdInUse (newId, copy.getInstanceLinkSlot()));
        EXPECT_EQ (copy.getInstanceLinkName(), expected.isEmpty() ? makeDefaultInstanceLinkName (newId) : expected)
            << savedName;

        EXPECT_EQ (original.getInstanceLinkId(), held);
        EXPECT_EQ (original.getInstanceLinkName(), originalName);
    }
}

TEST (InstanceLinkIdentity, RestoringAFreeIdAdoptsIt)
{
    // Chosen while a was live, so it differs from a's identifier.
    InstanceLinkIdentity a;
    ASSERT_GE (a.getInstanceLinkSlot(), 0);
    // The temporary identity is destroyed at the end of this statement, so its identifier is free
    // afterwards; it was chosen while a was live, so it cannot equal a's.
    const auto freeId = InstanceLinkIdentity().getInstanceLinkId();
    ASSERT_NE (freeId, a.getInstanceLinkId());
    const auto restored = a.adoptRestoredInstanceLinkId (freeId, makeDefaultInstanceLinkName (freeId));
    a.setInstanceLinkName (restored.nameToRestore);

    EXPECT_FALSE (restored.choseNewId);
    EXPECT_EQ (a.getInstanceLinkId(), freeId);
    EXPECT_EQ (getSharedInstanceLinkBus().slots[(size_t) a.getInstanceLinkSlot()].id.load(), freeId);
    EXPECT_EQ (a.getInstanceLinkName(), makeDefaultInstanceLinkName (freeId));
    // After adoption, a's slot holds the identifier, so it counts as in use again.
    EXPECT_TRUE (isInstanceLinkIdInUse (freeId, -1));
}

TEST (InstanceLinkIdentity, RestoringWithoutAnIdChangesNothing)
{
    InstanceLinkIdentity a;
    const auto id = a.getInstanceLinkId();

    // An identifier of 0 means the saved state carried none; the current identifier stays and the
    // name passes through unchanged.
    const auto restored = a.adoptRestoredInstanceLinkId (0, "Kick Out");
    EXPECT_FALSE (restored.choseNewId);
    EXPECT_EQ (restored.nameToRestore, "Kick Out");
    EXPECT_EQ (a.getInstanceLinkId(), id);
}
