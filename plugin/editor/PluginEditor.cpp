#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"

NewProjectAudioProcessorEditor::NewProjectAudioProcessorEditor (NewProjectAudioProcessor& p)
    : GenericAudioProcessorEditor (p), owner (p)
{
    owner.engine.analysis.editorOpened();
}

NewProjectAudioProcessorEditor::~NewProjectAudioProcessorEditor()
{
    owner.engine.analysis.editorClosed();
}
