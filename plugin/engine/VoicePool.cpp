#include "engine/VoicePool.h"

#include <algorithm>

namespace vembrik
{

int VoicePool::chooseVoiceIndex() const noexcept
{
    for (int i = 0; i < size; ++i)
        if (! voices[(size_t) i].active)
            return i;

    int oldest = 0;
    for (int i = 1; i < size; ++i)
        if (voices[(size_t) i].startOrder < voices[(size_t) oldest].startOrder)
            oldest = i;
    return oldest;
}

void VoicePool::start (int index, int column, int row, int length, float gain) noexcept
{
    auto& v = voices[(size_t) index];
    v.active = true;
    v.position = 0;
    v.length = length;
    v.gain = gain;
    v.startOrder = voiceStartCounter++;
    v.column = column;
    v.row = row;
}

void VoicePool::stopAll() noexcept
{
    for (auto& v : voices)
        v.active = false;
}

int VoicePool::activeCount() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
}

void VoicePool::render (const LayerSet& set, bool phaseInvert, float& wetL, float& wetR) noexcept
{
    const auto columns = (int) set.bins.size();
    if (columns == 0)
        return;

    const auto sign = phaseInvert ? -1.0f : 1.0f;

    for (auto& v : voices)
    {
        if (! v.active)
            continue;

        if (v.position >= v.length)
        {
            v.active = false;
            continue;
        }

        const auto& layers = set.bins[(size_t) std::clamp (v.column, 0, columns - 1)].layers;
        if (layers.empty())
        {
            v.active = false;
            continue;
        }

        const auto& buffer = layers[(size_t) std::clamp (v.row, 0, (int) layers.size() - 1)].buffer;
        const auto i = v.position++;

        // The voice may read a layer other than the one it started with (a set
        // replaced under it): never read past that layer's end.
        if (i >= buffer.getNumSamples())
        {
            v.active = false;
            continue;
        }

        if (buffer.getNumChannels() >= 1)
        {
            const auto a = buffer.getSample (0, i);
            const auto b = buffer.getNumChannels() >= 2 ? buffer.getSample (1, i) : a;
            wetL += v.gain * sign * a;
            wetR += v.gain * sign * b;
        }
    }
}

void VoicePool::restartPreview (const juce::AudioBuffer<float>* buffer) noexcept
{
    if (buffer == nullptr)
        return;

    previewPlaying = true;
    previewPosition = 0;
    previewLength = buffer->getNumSamples();
}

void VoicePool::renderPreview (const juce::AudioBuffer<float>* buffer, float& wetL, float& wetR) noexcept
{
    if (! previewPlaying || buffer == nullptr)
        return;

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
