#pragma once

#include "samples/LayerSet.h"

#include <array>
#include <cstdint>

namespace vembrik
{

struct Voice
{
    bool active = false;
    int position = 0;           // next sample to play, at the start of its current segment
    int length = 0;
    float gain = 1.0f;
    uint64_t startOrder = 0;
    int column = 0;
    int row = 0;

    // The layer this voice reads in the current block, resolved from its
    // column and row when the block starts and when the voice starts.
    bool bound = false;             // false when the column holds no layers
    const float* left = nullptr;    // nullptr for a layer without channels
    const float* right = nullptr;
    int readable = 0;               // the layer's sample count

    // Within the chunk being processed: where the voice's current stretch
    // began and the sample at which it falls silent (it is still sounding,
    // and cannot be taken as free, up to and including that sample).
    int segmentStart = 0;
    int endsAt = 0;
};

/*  A fixed pool of 32 voices, each playing one layer once at a constant gain.

    Voices are started sample-accurately inside a chunk of at most `maxChunk`
    samples, but rendered voice by voice once the chunk's control work is done:
    each voice then streams through its own layer, which keeps the memory
    access sequential. The sum per sample is formed in voice order exactly as
    a sample-by-sample pass would form it.
*/
class VoicePool
{
public:
    static constexpr int size = 32;
    static constexpr int maxChunk = 256;

    // The first voice free at `sample` of the chunk; when all sound, the one
    // started earliest.
    int chooseVoiceIndex (int sample = 0) const noexcept;
    void start (int index, int column, int row, int length, float gain, const LayerSet& set, int sample = 0) noexcept;

    // Resolves every active voice's layer in the set a new block plays from.
    void bindTo (const LayerSet& set) noexcept;
    void stopAll() noexcept;
    int activeCount() const noexcept;

    void beginChunk() noexcept;

    // Adds the chunk's voices into wetL and wetR (cleared first) and retires
    // the voices that ended in it.
    void renderChunk (int numSamples, bool phaseInvert, float* wetL, float* wetR) noexcept;

    std::array<Voice, size> voices {};
    uint64_t voiceStartCounter = 0;

private:
    struct Segment
    {
        int voice, from, to, position;
        float gain;
        const float* left;
        const float* right;
    };

    static void bind (Voice& v, const LayerSet& set) noexcept;
    static int silentFrom (const Voice& v, int sample) noexcept;
    static void add (const Segment& s, float sign, float* wetL, float* wetR) noexcept;

    // Stretches of voices taken over by a new start within the chunk: at most
    // one start per sample, so the chunk length bounds them.
    std::array<Segment, maxChunk + 2> replaced {};
    int replacedCount = 0;
};

// The one-shot file preview, played sample by sample beside the voices.
struct FilePreview
{
    bool previewPlaying = false;
    int previewPosition = 0;
    int previewLength = 0;

    void restart (const juce::AudioBuffer<float>* buffer) noexcept;
    void stop() noexcept      { previewPlaying = false; }
    void render (const juce::AudioBuffer<float>* buffer, float& wetL, float& wetR) noexcept;
};

} // namespace vembrik
