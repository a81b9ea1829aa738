#include "editor/PluginEditor.h"

// The sample browser overlay over the black panel; its workings live in
// SampleBrowserController.

void NewProjectAudioProcessorEditor::closeSampleBrowser()
{
    browserController.close();
}

void NewProjectAudioProcessorEditor::emptyBin()
{
    browserController.emptyBin();
}

void NewProjectAudioProcessorEditor::closeOverlaysForBrowser()
{
    // The overlays of the black panel exclude each other.
    if (state.infoPanelOpen)
        setInfoPanelOpen (false);
    if (state.linkChooserOpen)
        closeLinkChooser();
}
