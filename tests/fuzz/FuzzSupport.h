#pragma once

#include "core/UiSettings.h"

#include <juce_events/juce_events.h>

// JUCE's message machinery and a scratch settings folder, set up once per
// fuzzing process (the fuzzer calls the target many times in one process).
struct FuzzEnvironment
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File scratch = juce::File::createTempFile ("vembrik-fuzz");

    FuzzEnvironment()
    {
        scratch.createDirectory();
        vembrik::UiSettings::overrideFolderForTests (scratch);
    }

    ~FuzzEnvironment() { scratch.deleteRecursively(); }

    static FuzzEnvironment& get()
    {
        static FuzzEnvironment environment;
        return environment;
    }
};
