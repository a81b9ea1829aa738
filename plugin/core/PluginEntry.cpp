#include "core/PluginProcessor.h"

// The plug-in wrappers create instances through this entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NewProjectAudioProcessor();
}
