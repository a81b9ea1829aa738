#include "browser/SampleBrowserController.h"

#include "core/EditorConnection.h"
#include "editor/EditorState.h"

// The BIN's list and its six buttons. Every action that changes the BIN
// keeps the list the user works in as the active one: the BIN list reports
// the selections an action makes as if the user had made them.

namespace vembrik
{

void SampleBrowserController::handleBinSelection (int row)
{
    navigation.activeList = SampleBrowserNavigation::binListIndex;
    bin.selectedRow = bin.isValidRow (row) ? row : -1;
    if (navigation.autoPreview && bin.selectedRow >= 0)
        preview (bin.getFiles()[bin.selectedRow]);
    refreshSampleBrowserControls();
}

void SampleBrowserController::updateBinList (bool deselect)
{
    // Deselecting first: a list that trims a selection past its new end
    // reports the row left selected, which would play it.
    if (deselect)
        ui.binList.deselectAllRows();
    ui.binList.updateContent();
    ui.binList.repaint();
}

void SampleBrowserController::selectBinRow (int row)
{
    if (row >= 0)
        ui.binList.selectRow (row, true, true);
}

void SampleBrowserController::finishBinAction (int savedActiveList)
{
    navigation.activeList = savedActiveList;
    refreshSampleBrowserControls();
    restoreSampleBrowserListFocus();
}

void SampleBrowserController::addFocusedFileToBin()
{
    const auto saved = navigation.activeList;
    const auto file = navigation.focusedFile;
    bin.append (file);
    bin.selectedRow = bin.indexOf (file);
    updateBinList (false);
    finishBinAction (saved);
}

void SampleBrowserController::addSelectedToBin()
{
    const auto saved = navigation.activeList;
    const auto column = navigation.activeList;
    const auto isColumn = column >= 0 && column < SampleBrowserNavigation::columnCount;
    const auto* entries = isColumn ? &navigation.columnEntries[(size_t) column] : nullptr;
    const auto rows = isColumn ? ui.columnLists[(size_t) column].getSelectedRows() : juce::SparseSet<int>();

    if (bin.addSelected (entries, rows, navigation.focusedFile))
        updateBinList (false);
    finishBinAction (saved);
}

void SampleBrowserController::addAllToBin()
{
    if (! navigation.browserFolder.isDirectory())
        return;

    const auto saved = navigation.activeList;
    const auto firstAdded = bin.addAll (navigation.browserFolder);
    updateBinList (true);
    if (firstAdded >= 0)
    {
        bin.selectedRow = firstAdded;
        selectBinRow (firstAdded);
    }
    finishBinAction (saved);
}

void SampleBrowserController::removeFromBin()
{
    const auto saved = navigation.activeList;
    if (bin.removeRows (ui.binList.getSelectedRows()))
    {
        const auto remembered = bin.selectedRow;
        updateBinList (true);
        bin.selectedRow = remembered;
        if (saved == SampleBrowserNavigation::binListIndex)
            selectBinRow (remembered);
    }
    finishBinAction (saved);
}

void SampleBrowserController::clearBin()
{
    const auto saved = navigation.activeList;
    bin.clear();
    updateBinList (true);
    finishBinAction (saved);
}

void SampleBrowserController::loadBin()
{
    if (bin.isEmpty())
    {
        // An empty BIN loads "nothing": it clears the matrix, when there is
        // anything to clear.
        if (connection.getSelectedSampleFiles().isEmpty())
        {
            restoreSampleBrowserListFocus();
            return;
        }
        connection.clearSampleLayers();
        close();
        return;
    }

    const auto folder = navigation.browserFolder.isDirectory() ? navigation.browserFolder
                                                               : bin.getFiles().getFirst().getParentDirectory();
    if (connection.loadSampleLayers (bin.getFiles()))
    {
        // The folder the user was looking at, not the one loading chose.
        connection.setLastDirectory (folder.getFullPathName());
        bin.refillFromLoaded (connection.getSelectedSampleFiles());
        updateBinList (false);
    }
    close();
}

void SampleBrowserController::cancel()
{
    close();
}

void SampleBrowserController::stageDroppedFiles (const juce::Array<juce::File>& files)
{
    const auto firstAdded = bin.addFiles (files);
    updateBinList (true);
    if (firstAdded >= 0)
    {
        bin.selectedRow = firstAdded;
        selectBinRow (firstAdded);
    }
    refreshSampleBrowserControls();
    window.repaint (state.browserArea);
}

void SampleBrowserController::followLoadedFiles()
{
    bin.refillFromLoaded (connection.getSelectedSampleFiles());
    updateBinList (false);
}

void SampleBrowserController::emptyBin()
{
    const auto saved = navigation.activeList;
    bin.clear();
    updateBinList (true);
    bin.selectedRow = -1;
    navigation.activeList = saved;
    refreshSampleBrowserControls();
}

} // namespace vembrik
