#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace vembrik
{

// One decoded sample file, at the processor's rate unless its own rate was
// within 0.5 Hz of it.
struct SampleLayer
{
    juce::AudioBuffer<float> buffer;
    double sourceSampleRate = 0.0;
    juce::String filePath;
};

// The loaded-sample matrix: columns are velocity steps (softest first), rows
// the variations of a column. Built completely, then published and never
// modified again.
struct LayerSet
{
    static constexpr int maxColumns = 128;

    struct VelocityBin
    {
        std::vector<SampleLayer> layers;
        std::vector<float> layerLevels;   // each layer's RMS against the column's loudest, 0…1
        float level = 1.0f;
    };

    std::vector<VelocityBin> bins;
    std::vector<float> columnLevels;      // average layer RMS against the loudest column, 0…1
    std::vector<float> columnPeaks;       // largest sample against the loudest column, 0…1
    int maxVariations = 1;

    // Number of layers in one column; 0 outside the matrix.
    int variationCount (int column) const noexcept;

    // (columns that hold a layer, largest row count among them).
    std::pair<int, int> mappingShape() const noexcept;
};

} // namespace vembrik
