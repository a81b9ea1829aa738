/*
 * Stages a run's output files as temporaries beside their targets and moves them into place
 * together. reserve names a fresh temporary, records its path in a fixed table that the signal
 * handler reads, and lists the target–temporary pair. stage wraps reserve with a write callback.
 * commit first checks write access for every target, then moves each existing target aside before
 * moving its temporary over it, and undoes every move on any failure. discard, which the
 * destructor also runs, deletes the temporaries still staged. On SIGINT, SIGTERM or SIGHUP, the
 * handler unlinks every recorded temporary and lets the signal end the process.
 */
#include "StagedOutputs.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vembrik::render
{

namespace
{
    // The temporary files that exist now, as plain C strings a signal
    // handler may hand to unlink.
    std::array<std::atomic<char*>, 512> temporaries {};

    // Frees every slot that holds this path, so the handler no longer unlinks it. A path that was
    // never recorded is ignored.
    void forget (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        for (auto& slot : temporaries)
            if (auto* p = slot.load(); p != nullptr && path == p)
                std::free (slot.exchange (nullptr));
    }

    // The strdup copy goes into the first empty slot. compare_exchange claims the slot, so two
    // threads never take the same one.
    void remember (const juce::File& file)
    {
        auto* copy = strdup (file.getFullPathName().toRawUTF8());
        for (auto& slot : temporaries)
        {
            char* empty = nullptr;
            if (slot.compare_exchange_strong (empty, copy))
                return;
        }
        std::free (copy);   // more outputs than slots: this one is left to the end of the run
    }

    // Restoring the default action and raising the signal again ends the process the way the
    // signal normally would.
    extern "C" void removeTemporariesAndStop (int signalNumber)
    {
        for (auto& slot : temporaries)
            if (auto* p = slot.load(); p != nullptr)
                unlink (p);
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }

    void installSignalHandlers()
    {
        // A static initialised once, so however many StagedOutputs are built, the handlers are
        // installed one time only.
        static const bool installed = []
        {
            for (auto s : { SIGINT, SIGTERM, SIGHUP })
            {
                struct sigaction action {};
                action.sa_handler = removeTemporariesAndStop;
                sigemptyset (&action.sa_mask);
                sigaction (s, &action, nullptr);
            }
            return true;
        }();
        juce::ignoreUnused (installed);
    }
}

juce::File scratchFileBeside (const juce::File& target, const char* suffix)
{
    auto& random = juce::Random::getSystemRandom();
    for (;;)
    {
        // The random 64-bit value is padded to 16 hex digits. The loop keeps drawing until it
        // finds a name no file has.
        const auto name = ".vembrik-" + juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16) + suffix;
        const auto file = target.getSiblingFile (name);
        if (! file.exists())
            return file;
    }
}

StagedOutputs::StagedOutputs()
{
    installSignalHandlers();
}

StagedOutputs::~StagedOutputs()
{
    // Anything not yet committed is deleted when the object goes away.
    discard();
}

juce::File StagedOutputs::reserve (const juce::File& target)
{
    const auto temporary = scratchFileBeside (target, ".part");
    remember (temporary);
    staged.push_back ({ target, temporary });
    return temporary;
}

bool StagedOutputs::stage (const juce::File& target, const std::function<bool (const juce::File&)>& write)
{
    // A folder target is refused before any temporary is reserved.
    if (target.isDirectory())
        return false;
    // The temporary is reserved even when write fails. It stays staged until discard or the
    // destructor deletes it.
    return write (reserve (target));
}

bool StagedOutputs::commit (juce::File& failed)
{
    // Access is checked for every target before any move, so a missing permission fails with
    // nothing changed.
    for (const auto& s : staged)
        if (! s.target.getParentDirectory().hasWriteAccess() || (s.target.exists() && ! s.target.hasWriteAccess()))
        {
            failed = s.target;
            return false;
        }

    // Each existing target goes aside first, so a failure can put it back.
    std::vector<std::pair<juce::File, juce::File>> setAside;   // target, where it waits
    std::vector<juce::File> placed;
    // Placed targets are deleted first, then the set-aside originals are moved back into their
    // places.
    auto undo = [&]
    {
        for (const auto& target : placed)
            target.deleteFile();
        for (const auto& [target, aside] : setAside)
            aside.moveFileTo (target);
    };

    for (const auto& s : staged)
    {
        // Only existing files go aside. A new target has nothing to restore, so undo just deletes
        // it.
        if (s.target.existsAsFile())
        {
            const auto aside = scratchFileBeside (s.target, ".old");
            if (! s.target.moveFileTo (aside))
            {
                failed = s.target;
                undo();
                return false;
            }
            setAside.emplace_back (s.target, aside);
        }
        if (! s.temporary.moveFileTo (s.target))
        {
            // On failure staged is left as it is, so discard later deletes the temporaries still
            // waiting.
            failed = s.target;
            undo();
            return false;
        }
        // Once the temporary has been moved, its path no longer exists, so its slot is freed.
        forget (s.temporary);
        placed.push_back (s.target);
    }

    // The originals are deleted only after every move has succeeded. Clearing staged leaves the
    // destructor nothing to delete.
    for (const auto& entry : setAside)
        entry.second.deleteFile();
    staged.clear();
    return true;
}

void StagedOutputs::discard()
{
    for (const auto& s : staged)
    {
        s.temporary.deleteFile();
        forget (s.temporary);
    }
    staged.clear();
}

} // namespace vembrik::render
