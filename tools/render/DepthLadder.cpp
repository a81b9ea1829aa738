/*
 * Builds the ordered list of detection settings that the threshold suggestion may step through.
 * The constructor lists candidate detail and sensitivity pairs and runs one block of silence
 * through an offline engine for each one to read the threshold it derives. It then sorts the
 * candidates from the highest threshold to the lowest and records where the user's own setting
 * landed. nearest() searches a range of that sorted list.
 */
#include "DepthLadder.h"

#include "OfflineHost.h"
#include "core/ProcessorInternals.h"
#include "engine/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace vembrik::render
{

namespace
{
    constexpr int detailSteps = 100;                // 0.01 apart, as the knob shows whole numbers
    constexpr float sensitivityStep = 0.02f;

    // The effective threshold that the engine derives for one setting, after one block.
    float engineThresholdDb (OfflineInstance& probe, const juce::AudioBuffer<float>& silence, float detail, float sensitivity)
    {
        // Both parameters are set before begin(), so the block rendered next derives its threshold
        // from this pair. A level at or below zero is clamped to 1e-7, which is -140 dB, so the
        // logarithm stays finite.
        probe.setParameter (ParameterIds::detail, detail);
        probe.setParameter (ParameterIds::sensitivity, sensitivity);
        probe.begin (&silence, nullptr);
        probe.renderBlock (0, 1);
        const auto level = ProcessorInternals::engine (probe.processor).detector.blockValues().effectiveThreshold;
        return 20.0f * std::log10 (std::max (level, 1.0e-7f));
    }
}

DepthLadder::DepthLadder (double sampleRate, float baseSensitivity, float baseDetail)
{
    struct Candidate { float detail, sensitivity; bool isBaseline; };
    const auto& sensitivityRange = definitionOf (ParameterIndex::sensitivity);
    // Rounds detail to the nearest hundredth. A detail of 0.37 gives step 37 and counts as on the
    // grid. A detail of 0.375 gives 38, which is 0.5 off, so the baseline is added as a separate
    // candidate.
    const auto baseStep = (int) std::lround (baseDetail * detailSteps);
    const auto baseOnTheGrid = std::abs (baseDetail * detailSteps - (float) baseStep) < 0.01f;
    std::vector<Candidate> candidates;

    // Counted in whole steps, so that the values stay round (0.02, not 0.0200002).
    const auto sensitivitySteps = (int) std::lround ((sensitivityRange.end - sensitivityRange.start) / sensitivityStep);
    auto sensitivityAt = [&] (int k) { return sensitivityRange.start + (float) k * (sensitivityRange.end - sensitivityRange.start) / (float) sensitivitySteps; };

    // Walks up from the bottom of the range at detail 0 and stops 0.001 short of the user's
    // sensitivity, so a grid value equal to it isn't listed a second time.
    for (int k = 0; sensitivityAt (k) < baseSensitivity - 0.001f; ++k)
        candidates.push_back ({ 0.0f, sensitivityAt (k), false });
    for (int i = 0; i <= detailSteps; ++i)
        candidates.push_back ({ (float) i / detailSteps, baseSensitivity, baseOnTheGrid && i == baseStep });
    if (! baseOnTheGrid)
        candidates.push_back ({ baseDetail, baseSensitivity, true });
    // Walks down from the top of the range at detail 1, stopping the same way just above the
    // user's sensitivity.
    for (int k = sensitivitySteps; sensitivityAt (k) > baseSensitivity + 0.001f; --k)
        candidates.push_back ({ 1.0f, sensitivityAt (k), false });

    // One probe is reused for every candidate. A single silent sample is enough, since only the
    // derived threshold is read, never the output.
    OfflineInstance probe (sampleRate, 1, 0, 1, false);
    juce::AudioBuffer<float> silence (1, 1);
    silence.clear();
    std::vector<std::pair<DepthSetting, bool>> measured;
    for (const auto& c : candidates)
        measured.push_back ({ { c.detail, c.sensitivity, engineThresholdDb (probe, silence, c.detail, c.sensitivity) }, c.isBaseline });

    // Shallow to deep; among equal thresholds the user's own sensitivity first.
    std::stable_sort (measured.begin(), measured.end(), [] (const auto& a, const auto& b)
    {
        return a.first.thresholdDb > b.first.thresholdDb;
    });

    for (const auto& [setting, isBaseline] : measured)
    {
        if (isBaseline)
            baselineIndex = size();
        steps.push_back (setting);
    }
}

// Scans first through last inclusive. On ties the earliest index wins, because only a strictly
// smaller distance replaces the best one.
int DepthLadder::nearest (float thresholdDb, int first, int last) const noexcept
{
    auto best = first;
    for (int i = first; i <= last; ++i)
        if (std::abs (steps[(size_t) i].thresholdDb - thresholdDb) < std::abs (steps[(size_t) best].thresholdDb - thresholdDb))
            best = i;
    return best;
}

} // namespace vembrik::render
