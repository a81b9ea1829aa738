#pragma once

#include "core/UiSettings.h"

#include <juce_events/juce_events.h>

// JUCE's message machinery and a scratch settings folder, set up once per
// fuzzing process (the fuzzer calls the target many times in one process).
// It is never torn down: the framework's own statics are gone by the time a
// static of ours would shut it down at exit.
struct FuzzEnvironment
{
    juce::ScopedJuceInitialiser_GUI juce;
    // A folder of its own per process, so fuzzers run side by side never
    // read each other's half-written inputs.
    juce::File scratch = juce::File::createTempFile ("vembrik-fuzz");

    FuzzEnvironment()
    {
        scratch.createDirectory();
        vembrik::UiSettings::overrideFolderForTests (scratch);
    }

    static FuzzEnvironment& get()
    {
        static auto* environment = new FuzzEnvironment();
        return *environment;
    }
};

// An object of the fuzzing process that lives as long as the environment.
template <typename T>
T& keptForTheProcess()
{
    FuzzEnvironment::get();
    static auto* object = new T();
    return *object;
}
