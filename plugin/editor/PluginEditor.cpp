#include "editor/PluginEditor.h"

NewProjectAudioProcessorEditor::NewProjectAudioProcessorEditor (juce::AudioProcessor& processorToShow,
                                                                vembrik::EditorConnection& editorConnection)
    : GenericAudioProcessorEditor (processorToShow), connection (editorConnection)
{
    connection.editorOpened();
}

NewProjectAudioProcessorEditor::~NewProjectAudioProcessorEditor()
{
    connection.editorClosed();
}
