#pragma once

#include "samples/LayerSet.h"
#include "samples/PublishedPointer.h"

#include <atomic>

namespace vembrik
{

// Everything the message thread hands to the audio thread: immutable objects
// published by pointer, and flags the audio thread consumes by exchange.
struct EngineInbox
{
    PublishedPointer<LayerSet> currentLayerSet;
    PublishedPointer<juce::AudioBuffer<float>> previewBuffer;

    std::atomic<bool> previewPending { false };
    std::atomic<bool> stopVoicesRequest { false };
    std::atomic<bool> stopPreviewRequest { false };
    // Round-robin state, its timeout count and any waiting cell request are
    // reset by the audio thread when it sees this (new or cleared layer set).
    std::atomic<bool> roundRobinResetRequest { false };

    // Matrix-cell audition: the cell first, then the flag.
    std::atomic<int> cellPreviewBin { 0 };
    std::atomic<int> cellPreviewRow { 0 };
    std::atomic<bool> cellPreviewPending { false };

    void requestCellPreview (int column, int row) noexcept
    {
        cellPreviewBin.store (column, std::memory_order_release);
        cellPreviewRow.store (row, std::memory_order_release);
        cellPreviewPending.store (true, std::memory_order_release);
    }
};

} // namespace vembrik
