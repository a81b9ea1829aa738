#pragma once

#include "core/EditorConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window. Until the custom-painted window is built, it shows the
// framework's generic parameter controls; like the final window it keeps the
// analysis feed running while it is open. It knows the processor only through
// its door.
class NewProjectAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    NewProjectAudioProcessorEditor (juce::AudioProcessor& processorToShow, vembrik::EditorConnection& connection);
    ~NewProjectAudioProcessorEditor() override;

private:
    vembrik::EditorConnection& connection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectAudioProcessorEditor)
};
