#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NewProjectAudioProcessor;

// The plug-in window. Until the custom-painted window is built, it shows the
// framework's generic parameter controls; like the final window it keeps the
// analysis feed running while it is open.
class NewProjectAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit NewProjectAudioProcessorEditor (NewProjectAudioProcessor& processor);
    ~NewProjectAudioProcessorEditor() override;

private:
    NewProjectAudioProcessor& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectAudioProcessorEditor)
};
