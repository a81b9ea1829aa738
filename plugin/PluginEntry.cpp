#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

// The plug-in wrappers create instances through this entry point; it is the
// one place that puts the processor and its window together.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NewProjectAudioProcessor (&NewProjectAudioProcessorEditor::create);
}
