#include "editor/PluginEditor.h"

#include "core/EditorConnection.h"
#include "samples/SampleFiles.h"

#include <algorithm>

// Files dragged onto the window. Over the open browser they are staged in
// the BIN; over the matrix (browser closed) they join the loaded set at once.

namespace
{
    juce::File droppedFile (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // The supported audio files among the dropped paths, in drop order;
    // folders are not opened.
    juce::Array<juce::File> supportedDroppedFiles (const juce::StringArray& paths)
    {
        juce::Array<juce::File> files;
        for (const auto& path : paths)
            if (const auto file = droppedFile (path); vembrik::isSupportedSampleFile (file))
                files.add (file);
        return files;
    }
}

bool NewProjectAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (vembrik::isSupportedSampleFile (droppedFile (path)))
            return true;
    return false;
}

void NewProjectAudioProcessorEditor::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void NewProjectAudioProcessorEditor::fileDragMove (const juce::StringArray& files, int x, int y)
{
    if (! isInterestedInFileDrag (files))
    {
        setDropHighlights (false, false);
        return;
    }
    const auto overBrowser = state.browserOpen && state.browserArea.contains (x, y);
    setDropHighlights (overBrowser, ! overBrowser && layout.matrixArea.contains (x, y));
}

void NewProjectAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    setDropHighlights (false, false);
}

void NewProjectAudioProcessorEditor::setDropHighlights (bool overBrowser, bool overMatrix)
{
    if (state.browserDragOver != overBrowser)
    {
        state.browserDragOver = overBrowser;
        repaint (layout.panelArea.getIntersection (getLocalBounds()));
    }
    if (state.matrixDropHighlight != overMatrix)
    {
        state.matrixDropHighlight = overMatrix;
        repaint (layout.matrixArea.getIntersection (getLocalBounds()));
    }
}

void NewProjectAudioProcessorEditor::filesDropped (const juce::StringArray& paths, int x, int y)
{
    const auto toBin = state.browserOpen && state.browserArea.contains (x, y);
    const auto toMatrix = ! toBin && layout.matrixArea.contains (x, y);
    setDropHighlights (false, false);

    const auto files = supportedDroppedFiles (paths);
    if (files.isEmpty() || ! (toBin || toMatrix))
        return;

    if (toBin)
    {
        browserController.stageDroppedFiles (files);
        return;
    }

    // A drop adds to the loaded samples, it never replaces them; loading
    // sorts the whole set again.
    juce::Array<juce::File> set;
    for (const auto& path : connection.getSelectedSampleFiles())
        set.add (droppedFile (path));
    for (const auto& file : files)
        set.addIfNotAlreadyThere (file);

    const auto folderBefore = connection.getLastDirectory();
    if (! connection.loadSampleLayers (set))
        return;

    // The loaded samples load again even when every dropped file fails; such
    // a drop must leave the remembered folder as it was, too.
    const auto loaded = connection.getSelectedSampleFiles();
    const auto anyDroppedLoaded = std::any_of (files.begin(), files.end(),
                                               [&] (const juce::File& f) { return loaded.contains (f.getFullPathName()); });
    connection.setLastDirectory (anyDroppedLoaded ? files.getFirst().getParentDirectory().getFullPathName() : folderBefore);
    browserController.followLoadedFiles();
    repaint (layout.matrixArea);
}
