/*
 * Plays layers on a fixed set of voices in chunks. beginChunk restarts each active voice's segment
 * at sample 0, chooseVoiceIndex and start run at sample offsets inside the chunk, and renderChunk
 * then mixes everything voice by voice. When start takes over a sounding voice, it saves the
 * stretch that voice already played in replaced, so that renderChunk still adds it.
 */
#include "engine/VoicePool.h"
#include "engine/FloatLanes.h"

#include <algorithm>

namespace vembrik
{

int VoicePool::chooseVoiceIndex (int sample) const noexcept
{
    for (int i = 0; i < size; ++i)
    {
        const auto& v = voices[(size_t) i];
        // endsAt is the sample at which the voice falls silent, so a voice counts as free only
        // past it; when none is free, the one with the lowest startOrder is taken.
        if (! v.active || sample > v.endsAt)
            return i;
    }

    int oldest = 0;
    for (int i = 1; i < size; ++i)
        if (voices[(size_t) i].startOrder < voices[(size_t) oldest].startOrder)
            oldest = i;
    return oldest;
}

int VoicePool::silentFrom (const Voice& v, int sample) noexcept
{
    if (! v.bound)
        return sample;
    // The remaining samples are capped by both the requested length and the layer's size, and are
    // never negative. Example: length 1000, readable 800 and position 300 at sample 10 give 510.
    return sample + std::max (0, std::min (v.length, v.readable) - v.position);
}

void VoicePool::start (int index, int column, int row, int length, float gain, const LayerSet& set, int sample) noexcept
{
    auto& v = voices[(size_t) index];

    // The voice it replaces has sounded up to here in this chunk.
    if (v.active)
    {
        const auto to = std::min (sample, v.endsAt);
        // Only a non-empty stretch is kept, and only while the array has room.
        if (to > v.segmentStart && replacedCount < (int) replaced.size())
            replaced[(size_t) replacedCount++] = { index, v.segmentStart, to, v.position, v.gain, v.left, v.right };
    }

    v.active = true;
    v.position = 0;
    v.length = length;
    v.gain = gain;
    v.startOrder = voiceStartCounter++;
    v.column = column;
    v.row = row;
    bind (v, set);
    v.segmentStart = sample;
    v.endsAt = silentFrom (v, sample);
}

void VoicePool::bind (Voice& v, const LayerSet& set) noexcept
{
    const auto columns = (int) set.bins.size();
    v.bound = false;
    v.left = v.right = nullptr;
    v.readable = 0;
    if (columns == 0)
        return;

    // Column and row are clamped into the set, so an out-of-range index plays the nearest existing
    // column or row.
    const auto& layers = set.bins[(size_t) std::clamp (v.column, 0, columns - 1)].layers;
    if (layers.empty())
        return;

    const auto& buffer = layers[(size_t) std::clamp (v.row, 0, (int) layers.size() - 1)].buffer;
    v.bound = true;
    v.readable = buffer.getNumSamples();
    // Without channels the voice stays bound with null pointers, so silentFrom still counts it
    // down while add skips it; a mono layer feeds both sides from channel 0.
    if (buffer.getNumChannels() >= 1)
    {
        v.left = buffer.getReadPointer (0);
        v.right = buffer.getReadPointer (buffer.getNumChannels() >= 2 ? 1 : 0);
    }
}

void VoicePool::bindTo (const LayerSet& set) noexcept
{
    // Only the pointers and readable change here; position is kept, and the next beginChunk
    // recomputes endsAt from readable.
    for (auto& v : voices)
        if (v.active)
            bind (v, set);
}

void VoicePool::stopAll() noexcept
{
    for (auto& v : voices)
        v.active = false;
    // Saved stretches are dropped as well, so the next render adds nothing from the stopped
    // voices.
    replacedCount = 0;
}

int VoicePool::activeCount() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
}

void VoicePool::beginChunk() noexcept
{
    replacedCount = 0;
    for (auto& v : voices)
        if (v.active)
        {
            // renderChunk has already advanced position past the previous chunk, so the new
            // segment starts at sample 0.
            v.segmentStart = 0;
            v.endsAt = silentFrom (v, 0);
        }
}

// The line a chunk after p. Past a layer's end it is a line nobody reads: a
// prefetch never faults, and the address is formed as a number.
static inline void askForLineAhead (const float* p) noexcept
{
    __builtin_prefetch (reinterpret_cast<const void*> (reinterpret_cast<uintptr_t> (p) + VoicePool::maxChunk * sizeof (float)), 0, 2);
}

void VoicePool::add (const Segment& s, float sign, float* wetL, float* wetR) noexcept
{
    if (s.left == nullptr)
        return;   // a layer without channels advances silently

    const auto g = s.gain * sign;
    // Offsetting by from makes wet index i read layer sample position + (i − from).
    const auto* left = s.left + s.position - s.from;
    const auto* right = s.right + s.position - s.from;
    // Thirty-two voices read sixty-four streams, more than the processor's
    // own prefetcher follows: each cache line of a stream is asked for a
    // chunk ahead, while this one is being added.
    constexpr int floatsPerLine = 64 / (int) sizeof (float);
    int i = s.from;
    // Example: from 5 to 40 adds samples 5–20 and 21–36 as sixteen-float lines, four at a time,
    // then adds 37–39 one by one.
    for (; i + floatsPerLine <= s.to; i += floatsPerLine)
    {
        askForLineAhead (left + i);
        askForLineAhead (right + i);
        for (int j = i; j < i + floatsPerLine; j += 4)
        {
            storeLanes (wetL + j, loadLanes (wetL + j) + lanes (g) * loadLanes (left + j));
            storeLanes (wetR + j, loadLanes (wetR + j) + lanes (g) * loadLanes (right + j));
        }
    }
    for (; i < s.to; ++i)
    {
        wetL[i] += g * left[i];
        wetR[i] += g * right[i];
    }
}

void VoicePool::renderChunk (int numSamples, bool phaseInvert, float* wetL, float* wetR) noexcept
{
    std::fill (wetL, wetL + numSamples, 0.0f);
    std::fill (wetR, wetR + numSamples, 0.0f);
    const auto sign = phaseInvert ? -1.0f : 1.0f;

    for (int k = 0; k < size; ++k)
    {
        // Each voice's saved stretches are added before its live one, which keeps every sample's
        // sum in voice order.
        for (int r = 0; r < replacedCount; ++r)
            if (replaced[(size_t) r].voice == k)
                add (replaced[(size_t) r], sign, wetL, wetR);

        auto& v = voices[(size_t) k];
        if (! v.active)
            continue;

        const auto to = std::min (numSamples, v.endsAt);
        if (to > v.segmentStart)
            add ({ k, v.segmentStart, to, v.position, v.gain, v.left, v.right }, sign, wetL, wetR);

        // A voice that ends exactly at the chunk's end stays active for one more chunk, where its
        // stretch is empty, and then it retires.
        if (v.endsAt < numSamples)
            v.active = false;
        else
            v.position += numSamples - v.segmentStart;
    }
    replacedCount = 0;
}

//==============================================================================
void FilePreview::restart (const juce::AudioBuffer<float>* buffer) noexcept
{
    if (buffer == nullptr)
        return;

    previewPlaying = true;
    previewPosition = 0;
    previewLength = buffer->getNumSamples();
}

void FilePreview::render (const juce::AudioBuffer<float>* buffer, float& wetL, float& wetR) noexcept
{
    if (! previewPlaying || buffer == nullptr)
        return;

    // Playback stops at the shorter of the recorded length and the buffer's current size; without
    // channels the position still advances, silently.
    if (previewPosition >= previewLength || previewPosition >= buffer->getNumSamples())
    {
        previewPlaying = false;
        return;
    }

    const auto i = previewPosition++;
    if (buffer->getNumChannels() >= 1)
    {
        wetL += buffer->getSample (0, i);
        wetR += buffer->getSample (buffer->getNumChannels() >= 2 ? 1 : 0, i);
    }
}

} // namespace vembrik
