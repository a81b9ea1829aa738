// Proves that steady-state processing allocates nothing: this binary counts
// every heap allocation made while a block is processed.
#include "EngineHarness.h"
#include "ProcessorHarness.h"
#include "core/EditorConnection.h"
#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
    // Per thread: the window's thread may allocate while the audio thread is counted.
    thread_local bool counting = false;
    // Shared by every thread, but only threads inside a CountedScope add to it. Each test resets
    // it before a counted block and reads it afterwards on the same thread.
    std::atomic<long> allocations { 0 };

    // Backs every replaced throwing and nothrow form. A size of 0 asks malloc for 1 byte so the
    // result is a distinct pointer, and failure throws, as operator new must.
    void* allocate (std::size_t size)
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up.
    // Size 100 at alignment 64 becomes 128. The result can be released with std::free, like the
    // malloc path.
    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);
        const auto a = std::max ((std::size_t) alignment, sizeof (void*));
        if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;
        throw std::bad_alloc();
    }

    // Counts only allocations made on the constructing thread while it lives. The window's thread
    // keeps counting false.
    struct CountedScope
    {
        CountedScope()  { counting = true; }
        ~CountedScope() { counting = false; }
    };
}

// Every global new and delete form is replaced so that no allocation escapes the counter. The
// nothrow forms turn the thrown bad_alloc into nullptr.
void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)               { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)             { return allocateAligned (size, a); }
// All deletes use std::free because both allocation paths come from malloc or aligned_alloc.
void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept               { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept             { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept  { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

// Proves the replacements are linked in. A vector of 100 ints needs one new for the vector object
// and one for its storage, hence at least 2.
TEST (AllocationGuard, TheCounterSeesAllocations)
{
    allocations = 0;
    {
        CountedScope scope;
        auto* v = new std::vector<int> (100);
        delete v;
    }
    EXPECT_GE (allocations.load(), 2);
}

TEST (AllocationGuard, SteadyStateProcessingAllocatesNothing)
{
    using namespace vembrik;
    using namespace vembrik::testing;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.publishLayerSet (vembrik::testing::makeImpulseSet (8, 4, 3000));
    p.parameters.getParameter ("rrMode")->setValueNotifyingHost (0.5f);
    p.parameters.getParameter ("leveling")->setValueNotifyingHost (0.3f);

    drums::TrackSpec spec;
    spec.length = 48000 * 8;
    spec.hits = drums::evenlySpacedHits (48000.0, 0.05, 0.125, 63, { 0.9f, 0.6f, 0.35f, 0.2f }, drums::Drum::snare);
    const auto track = drums::renderTrack (spec);

    auto preview = std::make_shared<juce::AudioBuffer<float>> (2, 4000);
    preview->clear();

    auto* hpf = p.parameters.getParameter ("inputHPF");
    auto* lpf = p.parameters.getParameter ("inputLPF");
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    long during = 0;
    int blocks = 0;
    // Baseline for the final check, so a run that played nothing cannot pass just by allocating
    // nothing.
    const auto before = engineOf (p).voices.voiceStartCounter;

    // 384000 samples in blocks of 256 gives 1500 blocks.
    for (int start = 0; start + 256 <= spec.length; start += 256, ++blocks)
    {
        // Automation of both corners every block, and the editor's requests.
        hpf->setValueNotifyingHost (0.2f + 0.1f * std::sin ((float) blocks * 0.1f));
        lpf->setValueNotifyingHost (0.6f + 0.3f * std::sin ((float) blocks * 0.07f));
        // Editor-side requests are made outside the counted scope. Only the audio side of handling
        // them is measured.
        if (blocks % 50 == 0)
            inboxOf (p).requestCellPreview (blocks % 8, blocks % 4);
        // Every 300 blocks a preview buffer is published. Any allocation made by the store itself
        // happens here, before counting starts.
        if (blocks % 300 == 0)
        {
            inboxOf (p).previewBuffer.store (preview);
            inboxOf (p).previewPending = true;
        }

        block.clear();
        block.copyFrom (0, 0, track, 0, start, 256);
        // Channel 1 is left holding an extreme value in this block.
        block.setSample (1, 0, 1.0e30f);   // stale data in the unused channel

        // Reset per block so that each count covers processBlock alone.
        allocations = 0;
        {
            CountedScope scope;
            p.processBlock (block, midi);
        }
        during += allocations.load();
    }

    EXPECT_EQ (during, 0) << "allocations over " << blocks << " blocks";
    // The track holds 63 hits, so more than 60 voice starts shows the blocks really played them.
    EXPECT_GT (engineOf (p).voices.voiceStartCounter - before, 60u) << "the run must play hits";
}

TEST (AllocationGuard, TheAudioThreadAllocatesNothingWhileTheWindowIsOpenAndRefreshing)
{
    using namespace vembrik;
    using namespace vembrik::testing;
    NewProjectAudioProcessor p { &NewProjectAudioProcessorEditor::create };
    p.prepareToPlay (48000.0, 256);
    p.publishLayerSet (vembrik::testing::makeImpulseSet (8, 4, 3000));
    std::unique_ptr<NewProjectAudioProcessorEditor> editor (dynamic_cast<NewProjectAudioProcessorEditor*> (p.createEditor()));

    drums::TrackSpec spec;
    spec.length = 48000 * 6;
    spec.hits = drums::evenlySpacedHits (48000.0, 0.05, 0.125, 47, { 0.9f, 0.6f, 0.35f, 0.2f }, drums::Drum::snare);
    const auto track = drums::renderTrack (spec);

    // A warm-up block outside the count, as a host's first call.
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    block.clear();
    // Kept outside the count, so any first-call setup is not charged to the steady state.
    p.processBlock (block, midi);

    // The audio thread plays the track over and over until the window has
    // refreshed many times meanwhile, however fast either side runs.
    constexpr int ticksWanted = 30;
    std::atomic<bool> done { false };
    std::atomic<int> ticks { 0 };
    long during = 0;
    std::thread audio ([&]
    {
        // At least one full pass, then more until the window has ticked 30 times. This way slow
        // refreshing cannot end the run before the two threads overlap. `during` is written only
        // on this thread and read after join.
        for (int pass = 0; pass == 0 || ticks.load() < ticksWanted; ++pass)
        {
            for (int start = 0; start + 256 <= spec.length; start += 256)
            {
                block.clear();
                block.copyFrom (0, 0, track, 0, start, 256);
                allocations = 0;
                {
                    CountedScope scope;
                    p.processBlock (block, midi);
                }
                during += allocations.load();
            }
        }
        done = true;
    });

    // The window's timer at work on this thread meanwhile: draining the feed,
    // meters, flashes, link refresh.
    while (! done.load())
    {
        // Runs on this thread, where counting is false, so the window's own allocations are not
        // counted.
        editor->runRefreshTick();
        ++ticks;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    audio.join();

    EXPECT_EQ (during, 0);
    // The window followed the hits: trigger marks in its scope.
    editor->runRefreshTick();
    const auto& scope = editor->getEditorState().scope;
    int marks = 0;
    for (int j = 0; j < scope.size(); ++j)
        marks += scope.triggerMark (j) ? 1 : 0;
    EXPECT_GT (marks, 10);
}
