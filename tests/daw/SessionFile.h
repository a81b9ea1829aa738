#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vembrik::testing
{

// A saved Ardour 7 session, edited where the headless interpreter has no API:
// it cannot import audio, and it cannot hand a plug-in a state block.
class SessionFile
{
public:
    // The session in `folder`, named like the folder (FOLDER/NAME.ardour).
    explicit SessionFile (juce::File folder);

    // Copies the mono WAV into the session and lays it out as one whole-file
    // region at the start of the track "Drum", with the session range exactly
    // around it.
    bool placeRegion (const juce::File& wav, int64_t lengthInSamples, double sampleRate);

    // The state block of the track's plug-in as the session holds it (an LV2's
    // state file, a VST3's preset chunk), and its replacement.
    std::optional<juce::MemoryBlock> pluginState() const;
    bool setPluginState (const juce::MemoryBlock& state);

private:
    std::unique_ptr<juce::XmlElement> read() const;
    juce::XmlElement* pluginProcessor (juce::XmlElement& session) const;
    juce::File lv2StateFile (const juce::XmlElement& processor) const;

    juce::File folder, file;
};

// A VST3 preset as Ardour stores it: "VST3", a version, the class id, the
// offset of a chunk list, the chunks, and the list ("List", a count, then an
// id, offset and size per chunk). The component's state is the chunk "Comp".
std::optional<juce::MemoryBlock> componentStateOf (const juce::MemoryBlock& preset);
std::optional<juce::MemoryBlock> withComponentState (const juce::MemoryBlock& preset, const juce::MemoryBlock& state);

} // namespace vembrik::testing
