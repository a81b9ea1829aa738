#pragma once

#include "browser/FolderListing.h"

#include <unordered_set>
#include <vector>

namespace vembrik
{

// The BIN: the ordered set of files staged for the next load, never holding
// the same file twice, and the row it remembers. Plain data and rules; the
// editor mirrors it into its list box.
class SampleBin
{
public:
    const juce::Array<juce::File>& getFiles() const noexcept   { return files; }
    int size() const noexcept                                   { return files.size(); }
    bool isEmpty() const noexcept                               { return files.isEmpty(); }
    bool isValidRow (int row) const noexcept                    { return row >= 0 && row < files.size(); }
    bool contains (const juce::File& file) const;
    int indexOf (const juce::File& file) const;

    // Appends unless already staged; the new row, or -1 when nothing was added.
    int append (const juce::File& file);

    // Replaces the BIN by the loaded files that still exist as files, in
    // order, and keeps the remembered row inside it.
    void refillFromLoaded (const juce::StringArray& loadedPaths);

    // ADD SEL: the selected supported audio files of a column, in row order;
    // when that adds nothing, `focusedFile`. True when the BIN grew.
    bool addSelected (const std::vector<BrowserEntry>* activeColumn, const juce::SparseSet<int>& selectedRows,
                      const juce::File& focusedFile);

    // ADD ALL: every supported audio file directly inside `folder`, in the
    // file system's order. The row of the first file added, or -1.
    int addAll (const juce::File& folder);

    // Appends the files not yet staged; the row of the first added, or -1.
    int addFiles (const juce::Array<juce::File>& candidates);

    // REMOVE: the given rows, or the remembered row when none is given. The
    // remembered row becomes the row that moved into the first gap (or the
    // new last row), -1 once the BIN is empty. False when nothing was removed.
    bool removeRows (const juce::SparseSet<int>& selectedRows);

    void clear();

    int selectedRow = -1;       // the remembered row (`binSelectedRow`)

private:
    static juce::String keyOf (const juce::File& file);
    void rebuildIndex();

    juce::Array<juce::File> files;
    std::unordered_set<juce::String> keys;      // what `contains` looks up, for thousands of files
};

// Whether each browser button's action would do something now; a button
// that would not is drawn dimmed but still takes its click.
struct BrowserButtonAvailability
{
    bool back = false, up = false, places = true, preview = true;
    bool addSelected = false, addAll = false, remove = false, clear = false, loadBin = false, cancel = true;
};

class SampleBrowserNavigation;

// `activeColumnSelection` holds the selected rows of the column list that
// was used last (empty when the BIN was), `binListSelection` those of the
// BIN's list.
BrowserButtonAvailability computeBrowserAvailability (const SampleBrowserNavigation& navigation, const SampleBin& bin,
                                                      const juce::SparseSet<int>& activeColumnSelection,
                                                      const juce::SparseSet<int>& binListSelection,
                                                      bool processorHasLoadedFiles);

} // namespace vembrik
