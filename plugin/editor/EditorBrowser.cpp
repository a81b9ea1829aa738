#include "editor/PluginEditor.h"

// The sample browser overlay over the black panel.

void NewProjectAudioProcessorEditor::closeSampleBrowser()
{
    state.browserOpen = false;
    state.browserDragOver = false;
    state.binFrameArea = {};
    repaint (state.browserArea);
}

void NewProjectAudioProcessorEditor::emptyBin()
{
    // The BIN's list arrives with the browser; nothing is staged before it.
}
