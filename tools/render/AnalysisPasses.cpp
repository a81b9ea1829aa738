/*
 * Runs batches of analysis passes and collects each processor instance's hits. Each pass uses one
 * instance per track, and every instance plays a one-sample click. The constructor writes that
 * click once, to a temporary WAV at the first track's rate. run then builds each batch's instances
 * on the calling thread, applies settings and links, renders each pass on its own thread, and
 * gathers the hits by pass and track.
 */
#include "AnalysisPasses.h"

#include "engine/ParameterTable.h"

#include <thread>

namespace vembrik::render
{

// Pairs a parameter's table definition, held by address, with a plain value.
ParameterSetting settingOf (ParameterIndex parameter, float plainValue)
{
    return { &definitionOf (parameter), plainValue };
}

// hardware_concurrency may report 0, so the clamp keeps the count from 1 to 4.
AnalysisPasses::AnalysisPasses (std::vector<const DecodedAudio*> t, bool l, int block)
    : tracks (std::move (t)), linked (l), blockSize (block),
      parallelPasses ((int) std::clamp (std::thread::hardware_concurrency(), 1u, 4u)),
      click (".wav")
{
    juce::AudioBuffer<float> oneSample (1, 1);
    oneSample.setSample (0, 0, 1.0f);
    // An empty track list or a failed write throws; the click takes the first track's rate only.
    if (tracks.empty() || ! writeFloatWav (click.getFile(), oneSample, tracks.front()->sampleRate))
        throw std::runtime_error ("cannot write the analysis click " + click.getFile().getFullPathName().toStdString());
}

std::vector<AnalysisPasses::Hits> AnalysisPasses::run (const std::vector<std::vector<TrackSettings>>& passes)
{
    std::vector<Hits> results (passes.size());
    // Passes go in batches of parallelPasses: 10 passes, 4 at a time, run as 0-3, 4-7, then 8-9.
    for (size_t first = 0; first < passes.size(); first += (size_t) parallelPasses)
    {
        const auto last = std::min (passes.size(), first + (size_t) parallelPasses);

        // Made, set up and destroyed on this thread, as a host does; each
        // pass renders on a thread of its own.
        std::vector<std::vector<std::unique_ptr<OfflineInstance>>> groups;
        for (auto p = first; p < last; ++p)
        {
            std::vector<std::unique_ptr<OfflineInstance>> group;
            for (size_t t = 0; t < tracks.size(); ++t)
            {
                auto instance = std::make_unique<OfflineInstance> (tracks[t]->sampleRate, tracks[t]->samples.getNumChannels(), 0, blockSize, false);
                // Set before the pass's own values, so a pass may override the link mode.
                if (linked)
                    instance->setParameter (ParameterIds::instanceLinkMode, 0.0f);     // "Hard"
                for (const auto& s : passes[p][t])
                    instance->setParameter (s.definition->id, s.plainValue);
                if (! instance->processor.loadSampleLayers ({ click.getFile() }))
                    throw std::runtime_error ("cannot load the analysis click");
                group.push_back (std::move (instance));
            }
            // Each instance gets the link ids of every other instance in its pass, never its own.
            if (linked)
                for (auto& instance : group)
                {
                    std::vector<uint64_t> others;
                    for (auto& other : group)
                        if (other != instance)
                            others.push_back (other->processor.getInstanceLinkId());
                    instance->processor.setSelectedInstanceLinkIds (others);
                }
            // begin is called only once every instance of the pass is linked.
            for (size_t t = 0; t < tracks.size(); ++t)
                group[t]->begin (&tracks[t]->samples, nullptr);
            groups.push_back (std::move (group));
        }

        std::vector<std::thread> threads;
        for (auto& group : groups)
            threads.emplace_back ([&group]
            {
                std::vector<OfflineInstance*> instances;
                for (auto& i : group)
                    instances.push_back (i.get());
                // Each thread renders one pass's instances together on one timeline; groups is not
                // resized while threads run, so the captured references stay valid.
                renderTogether (instances, false);
            });
        for (auto& thread : threads)
            thread.join();

        // groups[p - first] holds pass p's instances in track order, so results[p][t] ends up as
        // track t's hits.
        for (auto p = first; p < last; ++p)
            for (auto& instance : groups[p - first])
                results[p].push_back (std::move (instance->hits));
        // finished counts across calls, so onProgress receives the running total.
        finished += (int) (last - first);
        if (onProgress)
            onProgress (finished);
    }
    return results;
}

} // namespace vembrik::render
