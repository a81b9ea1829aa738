#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vembrik::render
{

// The outputs of one run, each written into a temporary file beside its
// target and moved over the targets only once every one is complete, so a
// run that fails leaves no output new or replaced:
// - a temporary file has a short name of its own (".vembrik-…"), so a
//   target whose name is as long as the file system allows still works;
// - before the first move every target's folder must be writable, and a
//   move that fails half-way puts back every target replaced before it;
// - Ctrl-C or a termination signal while writing removes the temporary files.
class StagedOutputs
{
public:
    StagedOutputs();
    ~StagedOutputs();

    // Writes one output through `write` (given the temporary file); false when
    // the target is a folder or the writing fails.
    bool stage (const juce::File& target, const std::function<bool (const juce::File&)>& write);

    // The temporary file of an output written over time (the audio, as it is
    // rendered); it is moved over `target` by `commit` like the others.
    juce::File reserve (const juce::File& target);

    // Moves every staged file over its target; false, naming the target in
    // `failed`, when one cannot be: then every target is as it was before.
    bool commit (juce::File& failed);

    // Deletes the temporary files (before exiting on an error).
    void discard();

private:
    struct Staged
    {
        juce::File target, temporary;
    };
    std::vector<Staged> staged;
};

// A file beside `target` with a short name no other file has: ".vembrik-"
// and random hexadecimal digits, then `suffix`.
juce::File scratchFileBeside (const juce::File& target, const char* suffix);

} // namespace vembrik::render
