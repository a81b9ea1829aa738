#include "AnalysisPasses.h"

#include "engine/ParameterTable.h"

#include <thread>

namespace vembrik::render
{

AnalysisPasses::AnalysisPasses (const DecodedAudio& t, std::vector<ParameterSetting> others, int block, const DepthLadder& l)
    : track (t), otherSettings (std::move (others)), blockSize (block), ladder (l),
      parallelPasses ((int) std::clamp (std::thread::hardware_concurrency(), 1u, 4u)),
      click (".wav")
{
    juce::AudioBuffer<float> oneSample (1, 1);
    oneSample.setSample (0, 0, 1.0f);
    if (! writeFloatWav (click.getFile(), oneSample, track.sampleRate))
        throw std::runtime_error ("cannot write the analysis click " + click.getFile().getFullPathName().toStdString());
}

std::vector<int> AnalysisPasses::stepsRun() const
{
    std::vector<int> steps;
    for (const auto& r : results)
        steps.push_back (r.first);
    return steps;
}

void AnalysisPasses::run (std::vector<int> steps)
{
    std::sort (steps.begin(), steps.end());
    steps.erase (std::unique (steps.begin(), steps.end()), steps.end());
    steps.erase (std::remove_if (steps.begin(), steps.end(), [this] (int s) { return hasRun (s); }), steps.end());

    for (size_t first = 0; first < steps.size(); first += (size_t) parallelPasses)
    {
        const auto last = std::min (steps.size(), first + (size_t) parallelPasses);

        // Made, set up and destroyed on this thread, as a host does; each
        // renders on a thread of its own.
        std::vector<std::unique_ptr<OfflineInstance>> instances;
        for (auto i = first; i < last; ++i)
        {
            auto instance = std::make_unique<OfflineInstance> (track.sampleRate, track.samples.getNumChannels(), 0, blockSize, false);
            for (const auto& s : otherSettings)
                instance->setParameter (s.definition->id, s.plainValue);
            instance->setParameter (ParameterIds::detail, ladder[steps[i]].detail);
            instance->setParameter (ParameterIds::sensitivity, ladder[steps[i]].sensitivity);
            if (! instance->processor.loadSampleLayers ({ click.getFile() }))
                throw std::runtime_error ("cannot load the analysis click");
            instance->begin (&track.samples, nullptr);
            instances.push_back (std::move (instance));
        }

        std::vector<std::thread> threads;
        for (auto& instance : instances)
            threads.emplace_back ([i = instance.get()] { renderTogether ({ i }, false); });
        for (auto& thread : threads)
            thread.join();

        for (auto i = first; i < last; ++i)
            results[steps[i]] = std::move (instances[i - first]->hits);
    }
}

} // namespace vembrik::render
