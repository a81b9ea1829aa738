#include "editor/PluginEditor.h"

NewProjectAudioProcessorEditor::NewProjectAudioProcessorEditor (juce::AudioProcessor& processor,
                                                                vembrik::EditorConnection& editorConnection)
    : GenericAudioProcessorEditor (processor), connection (editorConnection)
{
    connection.editorOpened();
}

NewProjectAudioProcessorEditor::~NewProjectAudioProcessorEditor()
{
    connection.editorClosed();
}
