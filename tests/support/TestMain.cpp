#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The parameter tree and the processor expect JUCE's message machinery, as
// in a host; every test binary starts it once.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
