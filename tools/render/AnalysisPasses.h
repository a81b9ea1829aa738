#pragma once

#include "DepthLadder.h"
#include "OfflineHost.h"
#include "ParameterArguments.h"

#include <map>

namespace vembrik::render
{

// Runs the real processor over a whole track at steps of a depth ladder and
// keeps the hits of each step. Every pass plays a one-sample click, so a hit
// costs next to nothing; the user's other settings (filters, retrigger…)
// apply to every pass.
class AnalysisPasses
{
public:
    AnalysisPasses (const DecodedAudio& track, std::vector<ParameterSetting> otherSettings, int blockSize,
                    const DepthLadder& ladder);

    // Runs the steps not run before, as many at once as the machine has cores.
    void run (std::vector<int> steps);

    bool hasRun (int step) const                                { return results.count (step) != 0; }
    const std::vector<RenderedHit>& hitsAt (int step) const     { return results.at (step); }
    std::vector<int> stepsRun() const;
    int passesAtOnce() const noexcept                           { return parallelPasses; }

private:
    const DecodedAudio& track;
    std::vector<ParameterSetting> otherSettings;
    int blockSize;
    const DepthLadder& ladder;
    int parallelPasses;
    juce::TemporaryFile click;
    std::map<int, std::vector<RenderedHit>> results;
};

} // namespace vembrik::render
