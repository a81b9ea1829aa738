#pragma once

#include "OfflineHost.h"
#include "ParameterArguments.h"

#include <functional>

namespace vembrik::render
{

// The values one track gets in one pass, applied in order (a later value of
// the same parameter wins).
using TrackSettings = std::vector<ParameterSetting>;

// Runs the real processor over whole tracks and keeps the hits. Every pass
// plays a one-sample click, so a hit costs next to nothing. Several tracks
// are rendered together on one timeline, each linked with all the others in
// "Hard" mode, as a host runs the close microphones of one kit.
class AnalysisPasses
{
public:
    AnalysisPasses (std::vector<const DecodedAudio*> tracks, bool linked, int blockSize);

    // One entry per pass, each holding one `TrackSettings` per track; the
    // result holds the hits of every track of every pass, in that order.
    // Passes run as many at once as the machine has cores (up to four).
    using Hits = std::vector<std::vector<RenderedHit>>;
    std::vector<Hits> run (const std::vector<std::vector<TrackSettings>>& passes);

    int trackCount() const noexcept         { return (int) tracks.size(); }
    int passesAtOnce() const noexcept       { return parallelPasses; }
    int passesRun() const noexcept          { return finished; }

    // Called on the calling thread after each group of passes.
    std::function<void (int passesRun)> onProgress;

private:
    std::vector<const DecodedAudio*> tracks;
    bool linked;
    int blockSize;
    int parallelPasses;
    int finished = 0;
    juce::TemporaryFile click;
};

ParameterSetting settingOf (ParameterIndex parameter, float plainValue);

} // namespace vembrik::render
