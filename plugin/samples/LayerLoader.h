#pragma once

#include "samples/LayerSet.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

namespace vembrik
{

// Tag vocabularies in the order they are searched.
inline constexpr std::array<const char*, 4> velocityTags { "vel", "_v", "-v", " v" };
inline constexpr std::array<const char*, 4> roundRobinTags { "rr", "_r", "-r", " r" };

// The number after the first tag (in list order, occurrences left to right)
// that is followed somewhere by a digit; -1 when no tag yields one. Letters
// between the tag and the digits are skipped: "Snare_Room_2" gives 2 for "_r".
int findTagNumber (const juce::String& name, const std::array<const char*, 4>& tags);

// A built matrix and what goes with it, not yet published.
struct LayerLoadResult
{
    std::shared_ptr<LayerSet> set;
    juce::StringArray selectedSampleFiles;             // full paths, column by column, rows in order
    std::array<float, 256> transientPreview {};         // the loudest layer's attack

    enum class Mode { tags, loudness, mixed } mode = Mode::tags;
};

// Decodes, measures and sorts the files into velocity columns and
// round-robin rows. nullopt when not one file could be loaded.
std::optional<LayerLoadResult> buildLayerSet (const juce::Array<juce::File>& files, double currentSampleRate);

} // namespace vembrik
