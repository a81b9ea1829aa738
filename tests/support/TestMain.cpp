#include "core/UiSettings.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The parameter tree and the processor expect JUCE's message machinery, as
// in a host; every test binary starts it once. Settings go to a scratch
// folder, never to the real user's.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = juce::File::createTempFile ("vembrik-settings");
    scratch.createDirectory();
    vembrik::UiSettings::overrideFolderForTests (scratch);

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    scratch.deleteRecursively();
    return result;
}
