/*
 * Holds the browser's navigation state: the current folder, a back history, and four columns. The
 * columns list the last four folders of the current folder's chain, each with its entries and
 * selected row (-1 for none). openDirectory rebuilds all four columns. chooseColumnRow, goBack and
 * goUp all go through it, and activeList and focusedFile record what the user last picked.
 * releaseListings frees the entries and the history.
 */
#include "browser/SampleBrowserNavigation.h"

#include "samples/SampleFiles.h"

namespace vembrik
{

namespace
{
    // With ignoringCase the entries are matched by isSameFolder, otherwise by exact File equality.
    // The result is -1 when no entry matches.
    int rowOf (const std::vector<BrowserEntry>& entries, const juce::File& file, bool ignoringCase)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (ignoringCase ? isSameFolder (entries[i].file, file) : entries[i].file == file)
                return (int) i;
        return -1;
    }
}

SampleBrowserNavigation::SampleBrowserNavigation (BrowserPlatform p)
    : platform (std::move (p))
{
}

juce::File SampleBrowserNavigation::startFolder (const juce::String& lastDirectory) const
{
    if (browserFolder.isDirectory())
        return browserFolder;
    if (lastDirectory.isNotEmpty() && juce::File::isAbsolutePath (lastDirectory) && juce::File (lastDirectory).isDirectory())
        return juce::File (lastDirectory);
    return platform.root.isDirectory() ? platform.root : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

bool SampleBrowserNavigation::openDirectory (const juce::File& folder, bool addToHistory)
{
    // A failed open leaves every column and the history as they were.
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;

    const auto changed = ! isSameFolder (browserFolder, folder);
    // The previous folder is pushed only when asked, when the folder really changes, and when
    // there was a real folder before.
    if (addToHistory && changed && browserFolder.isDirectory())
        backHistory.add (browserFolder);
    if (changed)
        focusedFile = juce::File();
    browserFolder = folder;

    // The columns show the last four folders of the chain.
    const auto chain = folderChain (browserFolder);
    // Example: for a chain of 6 folders, first is 2, so the columns show chain[2] to chain[5]. A
    // chain of 3 starts at 0 and leaves column 3 empty.
    const auto first = chain.size() < 5 ? 0 : chain.size() - columnCount;
    for (int i = 0; i < columnCount; ++i)
    {
        auto& entries = columnEntries[(size_t) i];
        entries.clear();
        columnFolders[(size_t) i] = juce::File();
        columnSelectedRows[(size_t) i] = -1;
        if (first + i >= chain.size())
            continue;

        columnFolders[(size_t) i] = chain[first + i];
        entries = listBrowserFolder (chain[first + i], platform);

        // The folder that leads to the next column, or in the last column
        // the file chosen there before.
        if (first + i + 1 < chain.size())
            columnSelectedRows[(size_t) i] = rowOf (entries, chain[first + i + 1], true);
        else if (focusedFile.existsAsFile() && isSameFolder (focusedFile.getParentDirectory(), chain[first + i]))
            columnSelectedRows[(size_t) i] = rowOf (entries, focusedFile, false);
    }
    return true;
}

SampleBrowserNavigation::RowChoice SampleBrowserNavigation::chooseColumnRow (int column, int row)
{
    // The column becomes active even when the row turns out to be invalid.
    activeList = column;
    const auto* entry = entryAt (column, row);
    if (entry == nullptr)
        return RowChoice::none;

    columnSelectedRows[(size_t) column] = row;
    // openDirectory clears the entries that entry points into, so the File is copied first.
    const auto file = entry->file;   // the listing is rebuilt below
    if (file.isDirectory())
    {
        focusedFile = juce::File();
        openDirectory (file, true);
        return RowChoice::folderOpened;
    }
    // A file that is not a sample keeps its recorded row but selects nothing.
    if (! isSupportedSampleFile (file))
        return RowChoice::none;

    focusedFile = file;
    return RowChoice::audioFileChosen;
}

bool SampleBrowserNavigation::goBack()
{
    if (backHistory.isEmpty())
        return false;
    // The popped folder is opened without being pushed back, so repeated Back walks further into
    // the history.
    return openDirectory (backHistory.removeAndReturn (backHistory.size() - 1), false);
}

bool SampleBrowserNavigation::goUp()
{
    // At the root, the parent may be the same folder, which opens as unchanged and returns true.
    // canGoUp rejects that case.
    return browserFolder.isDirectory() && openDirectory (browserFolder.getParentDirectory(), true);
}

bool SampleBrowserNavigation::canGoUp() const
{
    if (! browserFolder.isDirectory())
        return false;
    const auto parent = browserFolder.getParentDirectory();
    return parent.isDirectory() && ! isSameFolder (parent, browserFolder);
}

juce::Array<juce::File> SampleBrowserNavigation::pathChain() const
{
    return browserFolder.isDirectory() ? folderChain (browserFolder) : juce::Array<juce::File>();
}

int SampleBrowserNavigation::currentFolderColumn() const
{
    // Empty columns are skipped. The result is -1 when the current folder is in no column.
    for (int i = 0; i < columnCount; ++i)
        if (columnFolders[(size_t) i] != juce::File() && isSameFolder (columnFolders[(size_t) i], browserFolder))
            return i;
    return -1;
}

const BrowserEntry* SampleBrowserNavigation::entryAt (int column, int row) const
{
    if (column < 0 || column >= columnCount)
        return nullptr;
    const auto& entries = columnEntries[(size_t) column];
    return row >= 0 && row < (int) entries.size() ? &entries[(size_t) row] : nullptr;
}

int SampleBrowserNavigation::rowCount (int column) const
{
    return column >= 0 && column < columnCount ? (int) columnEntries[(size_t) column].size() : 0;
}

void SampleBrowserNavigation::releaseListings()
{
    for (auto& entries : columnEntries)
        std::vector<BrowserEntry>().swap (entries);
    clearHistory();
}

void SampleBrowserNavigation::clearHistory()
{
    backHistory.clear();
    backHistory.minimiseStorageOverheads();
}

} // namespace vembrik
