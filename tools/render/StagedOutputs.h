#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vembrik::render
{

// The outputs of one run, each written into a temporary file beside its
// target and renamed over the targets only once every one is complete, so a
// run that fails leaves no output new or replaced.
class StagedOutputs
{
public:
    // Writes one output through `write` (given the temporary file); false when
    // the target is a folder or the writing fails.
    bool stage (const juce::File& target, const std::function<bool (const juce::File&)>& write);

    // Renames every staged file over its target; false, naming the target in
    // `failed`, when one cannot be (the ones before it are already in place).
    bool commit (juce::File& failed);

    // Deletes the temporary files (before exiting on an error).
    void discard()      { staged.clear(); }

private:
    std::vector<std::unique_ptr<juce::TemporaryFile>> staged;
};

} // namespace vembrik::render
