/*
 * Keeps the BIN's ordered file list together with a key set mirroring it, so membership costs one
 * lookup while row order lives in the array. Every addition goes through append, which refuses a
 * key already present; removal either clears both containers or rebuilds the keys from the array.
 * computeBrowserAvailability only reads the navigation and the BIN to decide which buttons would
 * act now.
 */
#include "browser/SampleBin.h"

#include "browser/SampleBrowserNavigation.h"
#include "samples/SampleFiles.h"

namespace vembrik
{

juce::String SampleBin::keyOf (const juce::File& file)
{
    // The framework's file equality: case matters where the file system says so.
    const auto& path = file.getFullPathName();
    return juce::File::areFileNamesCaseSensitive() ? path : path.toLowerCase();
}

// Needed after rows are removed, since removal edits only the array.
void SampleBin::rebuildIndex()
{
    keys.clear();
    for (const auto& f : files)
        keys.insert (keyOf (f));
}

bool SampleBin::contains (const juce::File& file) const
{
    return keys.count (keyOf (file)) != 0;
}

int SampleBin::indexOf (const juce::File& file) const
{
    return contains (file) ? files.indexOf (file) : -1;
}

int SampleBin::append (const juce::File& file)
{
    // The set's insert is the duplicate test; on a repeat the array stays untouched.
    if (! keys.insert (keyOf (file)).second)
        return -1;
    files.add (file);
    return files.size() - 1;
}

void SampleBin::refillFromLoaded (const juce::StringArray& loadedPaths)
{
    files.clear();
    keys.clear();
    // Relative paths, vanished files and repeats are dropped, so the BIN can come out shorter than
    // the list.
    for (const auto& path : loadedPaths)
        if (juce::File::isAbsolutePath (path))
            if (const juce::File file (path); file.existsAsFile())
                append (file);
    // Row 5 with three files left becomes 2; an empty BIN gives -1.
    selectedRow = std::min (selectedRow, files.size() - 1);
}

bool SampleBin::addSelected (const std::vector<BrowserEntry>* activeColumn, const juce::SparseSet<int>& selectedRows,
                             const juce::File& focusedFile)
{
    auto grew = false;
    // `grew` ORs each result, so a later duplicate cannot undo an earlier addition.
    if (activeColumn != nullptr && ! activeColumn->empty())
        for (int i = 0; i < selectedRows.size(); ++i)
        {
            const auto row = selectedRows[i];
            if (row < 0 || row >= (int) activeColumn->size())
                continue;
            const auto& entry = (*activeColumn)[(size_t) row];
            if (! entry.isFolder && isSupportedSampleFile (entry.file))
                grew |= append (entry.file) >= 0;
        }

    if (! grew && isSupportedSampleFile (focusedFile))
        grew = append (focusedFile) >= 0;
    return grew;
}

int SampleBin::addAll (const juce::File& folder)
{
    return folder.isDirectory() ? addFiles (listSupportedFilesUnsorted (folder)) : -1;
}

int SampleBin::addFiles (const juce::Array<juce::File>& candidates)
{
    auto firstAdded = -1;
    for (const auto& file : candidates)
    {
        const auto row = append (file);
        // Already staged files return -1 and are passed over: with a BIN of three files,
        // candidates [already staged, new, new] return 3, the first new file's row.
        if (firstAdded < 0)
            firstAdded = row;
    }
    return firstAdded;
}

bool SampleBin::removeRows (const juce::SparseSet<int>& selectedRows)
{
    // The rows come out ascending, which the removal loop below relies on.
    juce::Array<int> rows;
    for (int i = 0; i < selectedRows.size(); ++i)
        if (isValidRow (selectedRows[i]))
            rows.add (selectedRows[i]);
    if (rows.isEmpty() && isValidRow (selectedRow))
        rows.add (selectedRow);
    if (rows.isEmpty())
        return false;

    // From the highest row down, so the lower rows keep their places.
    for (int i = rows.size(); --i >= 0;)
        files.remove (rows[i]);
    rebuildIndex();
    // Removing rows 1 and 3 of five leaves row 1; removing 3 and 4 of five clamps to 2.
    selectedRow = files.isEmpty() ? -1 : juce::jlimit (0, files.size() - 1, rows.getFirst());
    return true;
}

void SampleBin::clear()
{
    files.clear();
    keys.clear();
    selectedRow = -1;
}

BrowserButtonAvailability computeBrowserAvailability (const SampleBrowserNavigation& navigation, const SampleBin& bin,
                                                      const juce::SparseSet<int>& activeColumnSelection,
                                                      const juce::SparseSet<int>& binListSelection,
                                                      bool processorHasLoadedFiles)
{
    BrowserButtonAvailability a;
    a.back = navigation.canGoBack();
    a.up = navigation.canGoUp();

    const auto stageable = [&bin] (const juce::File& f) { return ! bin.contains (f) && isSupportedSampleFile (f); };

    const auto active = navigation.activeList;
    // Stops at the first selected file that is supported and not yet staged.
    for (int i = 0; i < activeColumnSelection.size() && ! a.addSelected && active >= 0; ++i)
        if (const auto* entry = navigation.entryAt (active, activeColumnSelection[i]))
            a.addSelected = ! entry->isFolder && stageable (entry->file);
    if (! a.addSelected)
        a.addSelected = stageable (navigation.focusedFile);

    // ADD ALL is live when the current folder's column holds any unstaged file row still on disk.
    if (const auto column = navigation.currentFolderColumn(); column >= 0)
        for (const auto& entry : navigation.columnEntries[(size_t) column])
            if (! entry.isFolder && ! bin.contains (entry.file) && entry.file.existsAsFile())
            {
                a.addAll = true;
                break;
            }

    for (int i = 0; i < binListSelection.size() && ! a.remove; ++i)
        a.remove = bin.isValidRow (binListSelection[i]);
    a.remove = a.remove || bin.isValidRow (bin.selectedRow);

    a.clear = ! bin.isEmpty();
    // An empty BIN still enables LOAD BIN while files are loaded.
    a.loadBin = ! bin.isEmpty() || processorHasLoadedFiles;
    return a;
}

} // namespace vembrik
