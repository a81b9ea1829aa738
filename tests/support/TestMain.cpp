/*
 * Runs every test with JUCE's GUI support up, after pointing UiSettings at a scratch folder that
 * is deleted afterwards.
 */
#include "HostLikeXErrors.h"
#include "core/UiSettings.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    vembrik::ignoreXErrorsLikeAHost();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = juce::File::createTempFile ("vembrik-settings");
    scratch.createDirectory();
    // Settings go to the scratch folder before any test runs.
    vembrik::UiSettings::overrideFolderForTests (scratch);

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    scratch.deleteRecursively();
    return result;
}
