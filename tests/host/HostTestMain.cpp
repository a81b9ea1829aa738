#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>

// The loaded plug-ins keep their user settings under a scratch folder, not
// under the real user's configuration.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/vembrik-host-XXXXXX";
    if (const char* scratch = mkdtemp (pattern))
        setenv ("XDG_CONFIG_HOME", scratch, 1);

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    juce::File (pattern).deleteRecursively();
    return result;
}
