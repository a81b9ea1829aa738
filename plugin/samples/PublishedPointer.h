#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vembrik
{

/*  An immutable object handed from the message thread to one audio thread.

    The message thread publishes complete objects; the audio thread borrows the
    current one for the length of a block without taking a lock, allocating or
    touching a reference count. A replaced object is kept on a retired list
    until the audio thread no longer borrows it, so the audio thread never
    frees memory and never reads a freed object.

    The borrow is a hazard pointer: the reader announces the pointer it is
    about to use, then checks that it is still the published one. All four
    operations are sequentially consistent, so a writer that sees no
    announcement of an object can free it: any later announcement of it
    fails the reader's check and is retried.
*/
template <typename T>
class PublishedPointer
{
public:
    using Ptr = std::shared_ptr<const T>;

    PublishedPointer() = default;
    PublishedPointer (const PublishedPointer&) = delete;
    PublishedPointer& operator= (const PublishedPointer&) = delete;

    // Message thread: replaces the current object and returns the previous one
    // (which stays alive on the retired list while the audio thread borrows it).
    Ptr exchange (Ptr next)
    {
        std::lock_guard<std::mutex> guard (writerLock);
        auto previous = std::move (current);
        current = std::move (next);
        published.store (current.get(), std::memory_order_seq_cst);

        if (previous != nullptr)
            retired.push_back (previous);

        collectRetiredLocked();
        return previous;
    }

    void store (Ptr next)     { exchange (std::move (next)); }

    // Message thread: a reference of its own to the current object.
    Ptr load() const
    {
        std::lock_guard<std::mutex> guard (writerLock);
        collectRetiredLocked();
        return current;
    }

    // Audio thread: borrow the current object until the matching release or
    // the next borrow. Lock-free and allocation-free.
    const T* borrowForAudio() noexcept
    {
        auto* p = published.load (std::memory_order_seq_cst);

        for (;;)
        {
            audioHazard.store (p, std::memory_order_seq_cst);
            auto* q = published.load (std::memory_order_seq_cst);

            if (q == p)
                return p;

            p = q;
        }
    }

    void releaseFromAudio() noexcept
    {
        audioHazard.store (nullptr, std::memory_order_seq_cst);
    }

    // Message thread: frees retired objects the audio thread no longer borrows.
    void collectRetired()
    {
        std::lock_guard<std::mutex> guard (writerLock);
        collectRetiredLocked();
    }

    size_t retiredCount() const
    {
        std::lock_guard<std::mutex> guard (writerLock);
        return retired.size();
    }

private:
    void collectRetiredLocked() const
    {
        if (retired.empty())
            return;

        auto* borrowed = audioHazard.load (std::memory_order_seq_cst);
        std::vector<Ptr> keep;

        for (auto& r : retired)
            if (r.get() == borrowed)
                keep.push_back (std::move (r));

        retired.swap (keep);
    }

    mutable std::mutex writerLock;
    Ptr current;
    mutable std::vector<Ptr> retired;
    std::atomic<const T*> published { nullptr };
    std::atomic<const T*> audioHazard { nullptr };
};

} // namespace vembrik
