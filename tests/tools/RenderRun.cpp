/*
 * Helpers for the end-to-end tests. runRender starts the built vembrik-render with the given
 * arguments and keeps its exit code and its combined stdout and stderr. readWav and onsetsIn read
 * back the audio and the hits CSV that a run wrote. countNear matches onsets against the hits that
 * a test rendered.
 */
#include "RenderRun.h"

#ifndef VEMBRIK_RENDER_PATH
 #error "VEMBRIK_RENDER_PATH must name the built vembrik-render"
#endif

namespace vembrik::testing
{

RenderRun runRender (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { VEMBRIK_RENDER_PATH };
    command.addArray (arguments);
    RenderRun run;
    // If the process cannot start, the run keeps exitCode -1 and empty output, so a test expecting
    // 0 or 2 fails.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}

std::vector<int64_t> onsetsIn (const juce::File& csv)
{
    std::vector<int64_t> onsets;
    auto lines = juce::StringArray::fromLines (csv.loadFileAsString().trim());
    for (int i = 1; i < lines.size(); ++i)
        onsets.push_back (lines[i].upToFirstOccurrenceOf (",", false, false).getLargeIntValue());
    return onsets;
}

int countNear (const std::vector<int64_t>& onsets, const std::vector<drums::Hit>& hits, int64_t tolerance)
{
    int n = 0;
    for (const auto& h : hits)
        for (auto o : onsets)
            if (std::abs (o - h.position) <= tolerance)
            {
                ++n;
                break;
            }
    return n;
}

} // namespace vembrik::testing
