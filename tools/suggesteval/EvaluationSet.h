#pragma once

#include "OfflineHost.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vembrik::suggesteval
{

// A track of a set written by vembrik-kit-tracks, with its truth.
struct EvaluationTrack
{
    juce::File file;
    juce::String half, kit, drum, kind, set;   // set: the linked set it belongs to, or "-"
    std::vector<int64_t> strokes;              // first samples, in time order
    int64_t truthTolerance = 0;                // ±10 ms in samples
};

// Reads manifest.csv and every truth file it names; throws on a malformed set.
std::vector<EvaluationTrack> readEvaluationSet (const juce::File& folder);

// Hits and strokes paired one to one, nearest first, within the tolerance.
struct OnsetScore
{
    int correct = 0, falseHits = 0, missed = 0;

    double f1() const noexcept
    {
        const auto denominator = 2.0 * correct + falseHits + missed;
        return denominator > 0 ? 2.0 * correct / denominator : 1.0;
    }
    OnsetScore& operator+= (const OnsetScore& o) noexcept
    {
        correct += o.correct; falseHits += o.falseHits; missed += o.missed;
        return *this;
    }
};

OnsetScore scoreOnsets (const std::vector<render::RenderedHit>& hits, const std::vector<int64_t>& strokes, int64_t tolerance);

} // namespace vembrik::suggesteval
