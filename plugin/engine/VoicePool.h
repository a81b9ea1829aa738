#pragma once

#include "samples/LayerSet.h"

#include <array>
#include <cstdint>

namespace vembrik
{

struct Voice
{
    bool active = false;
    int position = 0;
    int length = 0;
    float gain = 1.0f;
    uint64_t startOrder = 0;
    int column = 0;
    int row = 0;
};

// A fixed pool of 32 voices, each playing one layer once at a constant gain,
// plus the one-shot file preview. Together they form the wet signal.
class VoicePool
{
public:
    static constexpr int size = 32;

    // The first inactive voice; when all sound, the one started earliest.
    int chooseVoiceIndex() const noexcept;
    void start (int index, int column, int row, int length, float gain) noexcept;
    void stopAll() noexcept;
    int activeCount() const noexcept;

    // One sample of every active voice from the block's layer set.
    void render (const LayerSet& set, bool phaseInvert, float& wetL, float& wetR) noexcept;

    void restartPreview (const juce::AudioBuffer<float>* buffer) noexcept;
    void stopPreview() noexcept      { previewPlaying = false; }
    void renderPreview (const juce::AudioBuffer<float>* buffer, float& wetL, float& wetR) noexcept;

    std::array<Voice, size> voices {};
    uint64_t voiceStartCounter = 0;

    bool previewPlaying = false;
    int previewPosition = 0;
    int previewLength = 0;
};

} // namespace vembrik
